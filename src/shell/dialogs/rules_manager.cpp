// The conditional-formatting rules manager of the active sheet.

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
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

// Declared ahead so Manager::fill can label its rows before the definition below. It is outside
// the anonymous namespace, so other files can link to it.
QString ruleDescription(const CfRule& rule);

namespace {

// A missing value becomes an empty string, so descriptions simply leave it out rather than fail.
QString q(const std::optional<std::u16string>& s) {
    return s ? QString::fromStdU16String(*s) : QString();
}

// Fills in a default when the rule has no number: a top rule without n reads "Top 10".
QString numberOr(const std::optional<double>& n, double fallback) {
    return QString::fromStdU16String(numberText(n.value_or(fallback)));
}

// The Format column: "AaBbCc" on the rule's look.
class FormatSwatch : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws from two values that fill stores on column 1: a colour list in UserRole and the rule
    // type in UserRole + 1.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QStringList colors = index.data(Qt::UserRole).toStringList();
        const QString kind = index.data(Qt::UserRole + 1).toString();
        // The swatch is inset 4 px left and right and 3 px top and bottom, so neighbouring rows'
        // swatches do not touch.
        const QRect box = option.rect.adjusted(4, 3, -4, -3);
        // save and restore keep this pen from leaking into the painting of other cells.
        p->save();
        if (kind == u"scale" && colors.size() >= 2) {
            QLinearGradient gradient(box.topLeft(), box.topRight());
            // Stops are spread evenly: three colours sit at 0, 0.5 and 1. The size >= 2 check
            // keeps the divisor from being zero.
            for (int i = 0; i < colors.size(); ++i)
                gradient.setColorAt(double(i) / (colors.size() - 1), QColor(colors[i]));
            p->fillRect(box, gradient);
        } else if (!colors.value(1).isEmpty()) {
            // For non-scale rules, entry 1 is the fill, a bar colour or a style fill; an empty one
            // leaves the background as it is.
            p->fillRect(box, QColor(colors.value(1)));
        }
        // Entry 0 is the text colour when present; an empty one falls back to the palette. For a
        // scale this is the first scale colour.
        p->setPen(colors.value(0).isEmpty() ? option.palette.text().color() : QColor(colors[0]));
        p->drawText(box, Qt::AlignCenter, QStringLiteral("AaBbCc"));
        p->restore();
    }
};

// State shared by the dialog's callbacks. Row i of the table is rule i of the sheet's cf list, and
// chosen is that index, or -1 when no rule is picked.
struct Manager {
    explicit Manager(App& a) : app(a) {}
    App& app;
    QTreeWidget* table = nullptr;
    int chosen = -1;

    // Rebuilt from scratch after every edit, so the rows always match the rule order, and the pick
    // in chosen is shown again.
    void fill() {
        table->clear();
        const std::vector<CfRule>& rules = app.sheet().cf;
        if (rules.empty()) {
            auto* row = new QTreeWidgetItem(table, {QStringLiteral("No rules on this sheet.")});
            // The placeholder cannot be selected. A stray index from it is still rejected, because
            // act checks chosen against an empty list.
            row->setFlags(Qt::NoItemFlags);
            return;
        }
        for (const CfRule& rule : rules) {
            auto* row = new QTreeWidgetItem(
                table,
                {ruleDescription(rule), QString(), QString::fromStdU16String(rectText(rule.rect))});
            QStringList colors;
            if (rule.type == u"scale") {
                for (const auto& c : rule.colors.value_or(std::vector<std::u16string>{}))
                    colors << QString::fromStdU16String(c);
            } else if (rule.type == u"bar") {
                // A bar gets an empty text colour and its bar colour in the fill slot, so the
                // swatch is filled with it.
                colors << QString() << q(rule.barColor);
            } else if (rule.style) {
                colors << q(rule.style->color) << q(rule.style->fill);
            }
            row->setData(1, Qt::UserRole, colors);
            row->setData(1, Qt::UserRole + 1, QString::fromStdU16String(rule.type));
        }
        // The selection is restored only for an index that still exists.
        if (chosen >= 0 && chosen < int(rules.size()))
            table->setCurrentItem(table->topLevelItem(chosen));
    }
};

}  // namespace

// An unknown type falls through to the formula form, "Formula: " followed by v1.
QString ruleDescription(const CfRule& rule) {
    const QString type = QString::fromStdU16String(rule.type);
    if (type == u"cell") {
        // For example, v1 "1" and v2 "5" give "Cell Value between 1 and 5". Any other op is shown
        // as stored, between "Cell Value" and v1.
        if (rule.op == u"between")
            return QStringLiteral("Cell Value between %1 and %2").arg(q(rule.v1), q(rule.v2));
        return QStringLiteral("Cell Value ") + q(rule.op) + u' ' + q(rule.v1);
    }
    if (type == u"text") {
        // Any op not listed, including a missing one, reads as "contains".
        const QString how = rule.op == u"notcontains" ? QStringLiteral("does not contain")
                            : rule.op == u"begins"    ? QStringLiteral("begins with")
                            : rule.op == u"ends"      ? QStringLiteral("ends with")
                                                      : QStringLiteral("contains");
        return QStringLiteral("Text ") + how + QStringLiteral(" \"") + q(rule.v1) + u'"';
    }
    if (type == u"dup") return QStringLiteral("Duplicate Values");
    if (type == u"unique") return QStringLiteral("Unique Values");
    // n 5 with percent set gives "Top 5%"; no n gives "Top 10".
    if (type == u"top" || type == u"bottom") {
        return (type == u"top" ? QStringLiteral("Top ") : QStringLiteral("Bottom ")) +
               numberOr(rule.n, 10) +
               (rule.percent.value_or(false) ? QStringLiteral("%") : QString());
    }
    if (type == u"above" || type == u"below") {
        const QString side = type == u"above" ? QStringLiteral("Above") : QStringLiteral("Below");
        return rule.equal.value_or(false)
                   ? QStringLiteral("Equal to or ") + side + QStringLiteral(" Average")
                   : side + QStringLiteral(" Average");
    }
    if (type == u"scale") {
        // A scale without a colour list is described as 2-Color.
        const std::size_t n = rule.colors ? rule.colors->size() : 2;
        return QString::number(n) + QStringLiteral("-Color Scale");
    }
    if (type == u"bar") return QStringLiteral("Data Bar");
    return QStringLiteral("Formula: ") + q(rule.v1);
}

void rulesManagerCommand(App& app, const QVariant&) {
    // Held by shared_ptr so the lambdas below keep it alive as long as their connections last.
    auto state = std::make_shared<Manager>(app);
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    auto* remove = new QPushButton(QStringLiteral("Delete Rule"));
    auto* up = new QPushButton(QStringLiteral("Move Up"));
    auto* down = new QPushButton(QStringLiteral("Move Down"));
    remove->setObjectName(QStringLiteral("deleteRule"));
    up->setObjectName(QStringLiteral("moveUp"));
    down->setObjectName(QStringLiteral("moveDown"));
    column->addWidget(formRow(QString(), {remove, up, down}));
    state->table = new QTreeWidget;
    state->table->setObjectName(QStringLiteral("rules"));
    state->table->setHeaderLabels({QStringLiteral("Rule (first match wins ties)"),
                                   QStringLiteral("Format"), QStringLiteral("Applies to")});
    state->table->setRootIsDecorated(false);
    state->table->setFixedHeight(220);
    // The delegate is parented to the table, which deletes it.
    state->table->setItemDelegateForColumn(1, new FormatSwatch(state->table));
    state->table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    column->addWidget(state->table);
    state->fill();

    QObject::connect(
        state->table, &QTreeWidget::itemClicked, state->table,
        [state](QTreeWidgetItem* row) { state->chosen = state->table->indexOfTopLevelItem(row); });
    // Each button goes through here: with no valid pick nothing happens; otherwise the edit runs,
    // the table is rebuilt and the grid repainted to show the new rule set.
    const auto act = [state](auto&& edit) {
        const int n = int(state->app.sheet().cf.size());
        if (state->chosen < 0 || state->chosen >= n) return;
        edit();
        state->fill();
        state->app.grid().invalidate();
    };
    QObject::connect(remove, &QPushButton::clicked, remove, [state, act] {
        act([state] {
            deleteRule(state->app.wb(), state->app.sheet(), std::size_t(state->chosen));
            // After a delete no row is reselected, so a second click needs a fresh pick.
            state->chosen = -1;
        });
    });
    // Builds the click handler for one direction. Moving rule 0 up gives target -1 and changes
    // nothing, although the table is still rebuilt.
    const auto mover = [state, act](int delta) {
        return [state, act, delta] {
            act([state, delta] {
                const int n = int(state->app.sheet().cf.size());
                const int target = state->chosen + delta;
                if (target < 0 || target >= n) return;
                moveRule(state->app.wb(), state->app.sheet(), std::size_t(state->chosen), delta);
                // chosen follows the rule, so fill reselects it at its new place.
                state->chosen = target;
            });
        };
    };
    QObject::connect(up, &QPushButton::clicked, up, mover(-1));
    QObject::connect(down, &QPushButton::clicked, down, mover(1));

    DialogOptions options;
    options.title = QStringLiteral("Conditional Formatting Rules Manager");
    options.width = 580;
    options.content = body;
    // Edits take effect as soon as each button is clicked, so Close is the only button and nothing
    // is undone on close.
    options.buttons = {{QStringLiteral("Close"), true, {}}};
    showDialog(&app.window(), std::move(options));
}

}  // namespace cellora
