// The conditional-formatting rule dialog, one kind of rule at a time, with its style presets.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/coerce.h"
#include "core/workbook.h"
#include "grid/grid.h"
#include "shell/app.h"
#include "shell/dialogs/dialogs.h"
#include "shell/dialogs/form.h"
#include "shell/main_window.h"
#include "shell/widgets/dialog.h"
#include "tools/conditional_format.h"

namespace cellora {

namespace {

// A named style for the "with" combo; the combo index is the index into presets().
struct Preset {
    const char* label;
    CfStyle style;
};

// Built once on first use. The OK handler reads it again by the combo index, so the order here is
// the order shown in the combo.
const std::vector<Preset>& presets() {
    static const std::vector<Preset> table = {
        {"Light Red Fill with Dark Red Text", {u"#9c0006", u"#ffc7ce", {}, {}}},
        {"Yellow Fill with Dark Yellow Text", {u"#9c5700", u"#ffeb9c", {}, {}}},
        {"Green Fill with Dark Green Text", {u"#006100", u"#c6efce", {}, {}}},
        {"Light Red Fill", {{}, u"#ffc7ce", {}, {}}},
        {"Red Text", {u"#9c0006", {}, {}, {}}},
        {"Bold Blue Text", {u"#1f4e9c", {}, true, {}}},
    };
    return table;
}

// Pairs a command argument with its dialog title; the same id also decides which fields show and
// which rule is built.
struct Kind {
    const char* id;
    const char* title;
};

constexpr Kind Kinds[] = {
    {"gt", "Greater Than"},
    {"lt", "Less Than"},
    {"eq", "Equal To"},
    {"between", "Between"},
    {"text", "Text That Contains"},
    {"dup", "Duplicate Values"},
    {"top", "Top 10 Items"},
    {"bottom", "Bottom 10 Items"},
    {"above", "Above Average"},
    {"below", "Below Average"},
    {"formula", "New Formatting Rule"},
};

// Returns the title for a known id. Anything else, including an empty argument, gets the generic
// title.
QString titleOf(const QString& kind) {
    for (const Kind& k : Kinds) {
        if (kind == QLatin1String(k.id)) return QString::fromLatin1(k.title);
    }
    return QStringLiteral("Conditional Formatting");
}

std::u16string u16(const QString& s) {
    return s.toStdU16String();
}

}  // namespace

void ruleDialogCommand(App& app, const QVariant& arg) {
    QString kind = arg.toString();
    const QString title = titleOf(kind);
    // An unknown kind falls back to the formula rule. For example, an argument of xyz shows the
    // formula field under the generic title.
    if (title == u"Conditional Formatting") kind = QStringLiteral("formula");

    // The selection passes through expandForMerges before it fills Applies to and the default
    // formula.
    const Rect range = app.grid().expandForMerges(app.selRect());
    const CellAddress at = app.activeCell();
    const CellRecord* active = app.sheet().get(at.r, at.c);
    // The first value field starts at the active cell's number, e.g. 42 when the cell holds 42. It
    // stays empty for text, blanks or a missing cell.
    const QString startValue = active && active->v.isNumber()
                                   ? QString::fromStdU16String(numberText(active->v.asNumber()))
                                   : QString();
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    QLineEdit* v1 = textField(QStringLiteral("value1"), startValue, 120);
    QLineEdit* v2 = textField(QStringLiteral("value2"), QString(), 120);
    QLineEdit* count = textField(QStringLiteral("count"), QStringLiteral("10"), 60);
    // The default formula tests the range's top-left cell, e.g. =A1>0 when cellText gives A1 for
    // it.
    QLineEdit* formula = textField(
        QStringLiteral("formula"),
        u'=' + QString::fromStdU16String(cellText(range.r1, range.c1)) + QStringLiteral(">0"));

    if (kind == u"gt" || kind == u"lt" || kind == u"eq") {
        const QString which = kind == u"gt"   ? QStringLiteral("GREATER THAN")
                              : kind == u"lt" ? QStringLiteral("LESS THAN")
                                              : QStringLiteral("EQUAL TO");
        column->addWidget(plainLabel(QStringLiteral("Format cells that are ") + which + u':'));
        column->addWidget(formRow(QString(), {v1}));
    } else if (kind == u"between") {
        column->addWidget(plainLabel(QStringLiteral("Format cells that are BETWEEN:")));
        column->addWidget(formRow(QString(), {v1, plainLabel(QStringLiteral("and")), v2}));
    } else if (kind == u"text") {
        column->addWidget(plainLabel(QStringLiteral("Format cells that contain the text:")));
        column->addWidget(formRow(QString(), {v1}));
        // Text rules start empty rather than with the active cell's number.
        v1->setText(QString());
    } else if (kind == u"dup") {
        column->addWidget(
            plainLabel(QStringLiteral("Format cells that contain DUPLICATE values.")));
    } else if (kind == u"top" || kind == u"bottom") {
        column->addWidget(plainLabel(
            QStringLiteral("Format cells that rank in the %1:")
                .arg(kind == u"top" ? QStringLiteral("TOP") : QStringLiteral("BOTTOM"))));
        column->addWidget(formRow(QString(), {count, plainLabel(QStringLiteral("items"))}));
    } else if (kind == u"above" || kind == u"below") {
        column->addWidget(plainLabel(kind == u"above"
                                         ? QStringLiteral("Format cells that are ABOVE AVERAGE.")
                                         : QStringLiteral("Format cells that are BELOW AVERAGE.")));
    } else {
        column->addWidget(plainLabel(QStringLiteral("Format values where this formula is true:")));
        column->addWidget(formula);
    }
    // The fields this kind of rule does not ask for still belong to the dialog, unseen, so that
    // they go with it.
    for (QLineEdit* field : {v1, v2, count, formula}) {
        // Fields already placed in a row or the column have a parent; only the ones this kind left
        // out are adopted and hidden.
        if (field->parentWidget()) continue;
        field->setParent(body);
        field->hide();
    }
    auto* style = new QComboBox;
    style->setObjectName(QStringLiteral("style"));
    for (const Preset& p : presets()) style->addItem(QString::fromUtf8(p.label));
    column->addWidget(formRow(QStringLiteral("with"), {style}));
    QLineEdit* applies =
        textField(QStringLiteral("appliesTo"), QString::fromStdU16String(rectText(range)), 160);
    column->addWidget(formRow(QStringLiteral("Applies to:"), {applies}));
    QLabel* error = errorLine();
    column->addWidget(error);

    DialogOptions options;
    options.title = title;
    options.width = 480;
    options.content = body;
    options.buttons = {
        {QStringLiteral("OK"), true,
         [&app, kind, v1, v2, count, formula, style, applies, error] {
             // Dollar signs are removed first, so an absolute reference such as $A$1:$B$5 is
             // parsed as A1:B5.
             const auto rect = parseRangeText(applies->text().remove(u'$').toStdU16String());
             if (!rect) {
                 error->setText(QStringLiteral("The \"Applies to\" reference is not valid."));
                 // Returning true keeps the dialog open so the error line can be read and
                 // corrected.
                 return true;
             }
             CfRule rule;
             rule.rect = *rect;
             // A currentIndex of -1 is clamped to 0, the first preset.
             rule.style = presets()[std::size_t(std::max(0, style->currentIndex()))].style;
             if (kind == u"gt" || kind == u"lt" || kind == u"eq" || kind == u"between") {
                 rule.type = u"cell";
                 // The value kinds become type cell with op >, <, = or between; v2 is set only for
                 // between.
                 rule.op = kind == u"gt"   ? u">"
                           : kind == u"lt" ? u"<"
                           : kind == u"eq" ? u"="
                                           : u"between";
                 rule.v1 = u16(v1->text());
                 if (kind == u"between") rule.v2 = u16(v2->text());
             } else if (kind == u"text") {
                 rule.type = u"text";
                 rule.op = u"contains";
                 rule.v1 = u16(v1->text());
             } else if (kind == u"top" || kind == u"bottom") {
                 // Top and bottom use the kind itself as the type and take n from the count field.
                 rule.type = u16(kind);
                 bool ok = false;
                 const double n = count->text().trimmed().toDouble(&ok);
                 // The count text is trimmed first. A count that does not parse, or is not finite,
                 // falls back to 10: "abc" gives 10, while "5" gives 5.
                 rule.n = ok && std::isfinite(n) ? n : 10;
             } else if (kind == u"dup" || kind == u"above" || kind == u"below") {
                 rule.type = u16(kind);
             } else {
                 rule.type = u"formula";
                 rule.v1 = u16(formula->text());
             }
             // The rule is added to the active sheet, and the grid is invalidated so the new
             // formatting is painted.
             addRule(app.wb(), app.sheet(), std::move(rule), true);
             app.grid().invalidate();
             return false;
         }},
        {QStringLiteral("Cancel"), false, {}},
    };
    showDialog(&app.window(), std::move(options));
}

}  // namespace cellora
