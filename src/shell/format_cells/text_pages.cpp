// The Alignment and Font tabs.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "shell/dialogs/form.h"
#include "shell/format_cells/format_cells_dialog.h"
#include "shell/format_cells/format_cells_widgets.h"

namespace cellora {

namespace {

using OptText = std::optional<std::u16string>;
using Flag = std::optional<bool>;

// An empty string is stored as an unset field rather than as empty text.
OptText textOrNone(const QString& s) {
    return s.isEmpty() ? OptText() : OptText(s.toStdU16String());
}

// Off is stored as unset, never as false, so turning a flag off clears the field.
Flag flagOrNone(bool on) {
    return on ? Flag(true) : Flag();
}

const QStringList& fontFamilies() {
    static const QStringList families = {
        "Calibri",       "Arial",    "Arial Black",     "Cambria",      "Candara",
        "Comic Sans MS", "Consolas", "Courier New",     "Georgia",      "Impact",
        "Segoe UI",      "Tahoma",   "Times New Roman", "Trebuchet MS", "Verdana"};
    return families;
}

// Kept as strings so that a size formatted with QString::number can be looked up with indexOf.
const QStringList& fontSizes() {
    static const QStringList sizes = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                      "20", "22", "24", "26", "28", "36", "48", "72"};
    return sizes;
}

// Returns the page and hands back its column layout through the out-parameter, for the caller to
// fill.
QWidget* page(const char* name, QVBoxLayout** column) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    *column = new QVBoxLayout(w);
    (*column)->setContentsMargins(12, 12, 12, 12);
    (*column)->setSpacing(8);
    return w;
}

}  // namespace

QWidget* FormatCellsForm::alignmentPage() {
    QVBoxLayout* column = nullptr;
    QWidget* w = page("page.alignment", &column);
    // The controls take their starting values from the working style before their handlers are
    // connected, so setting them up writes nothing to the state.
    const StyleRecord& s = state.working;

    QGroupBox* alignment = fieldset(QStringLiteral("Text alignment"));
    auto* horizontal = new QComboBox;
    horizontal->setObjectName(QStringLiteral("horizontal"));
    horizontal->addItems({"General", "Left (Indent)", "Center", "Right (Indent)", "Justify"});
    // Parallel to the combo entries; General's "" becomes unset through textOrNone. An unknown
    // stored value gives -1, which is clamped to General.
    static const QStringList hValues = {"", "left", "center", "right", "justify"};
    horizontal->setCurrentIndex(
        std::max(0, int(hValues.indexOf(s.h ? QString::fromStdU16String(*s.h) : QString()))));
    connect(horizontal, &QComboBox::currentIndexChanged, this, [this](int i) {
        state.set(StyleField::H, &StyleRecord::h, textOrNone(hValues.value(i)));
        changed();
    });
    QLineEdit* indent =
        textField(QStringLiteral("indent"), QString::number(s.indent.value_or(0), 'g', 4), 60);
    connect(indent, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        // Rounds to a whole level and clamps it to 0..15: "3.6" gives 4, "20" gives 15, and "x"
        // gives 0. A level of 0 is stored as unset. The field keeps the text as typed.
        const double level = ok && std::isfinite(v) ? std::clamp(std::round(v), 0.0, 15.0) : 0;
        state.set(StyleField::Indent, &StyleRecord::indent,
                  level > 0 ? std::optional<double>(level) : std::nullopt);
        changed();
    });
    auto* vertical = new QComboBox;
    vertical->setObjectName(QStringLiteral("vertical"));
    vertical->addItems({"Top", "Center", "Bottom"});
    // Any stored value other than "top" or "middle", unset included, shows Bottom, and Bottom is
    // written back as unset.
    vertical->setCurrentIndex(s.v == OptText(u"top") ? 0 : s.v == OptText(u"middle") ? 1 : 2);
    connect(vertical, &QComboBox::currentIndexChanged, this, [this](int i) {
        state.set(StyleField::V, &StyleRecord::v,
                  i == 0   ? OptText(u"top")
                  : i == 1 ? OptText(u"middle")
                           : OptText());
        changed();
    });
    alignment->layout()->addWidget(formRow(QStringLiteral("Horizontal:"), {horizontal}));
    alignment->layout()->addWidget(formRow(QStringLiteral("Indent:"), {indent}));
    alignment->layout()->addWidget(formRow(QStringLiteral("Vertical:"), {vertical}));
    column->addWidget(alignment);

    QGroupBox* control = fieldset(QStringLiteral("Text control"));
    auto* wrap = new QCheckBox(QStringLiteral("Wrap text"));
    wrap->setObjectName(QStringLiteral("wrap"));
    wrap->setChecked(s.wrap.value_or(false));
    connect(wrap, &QCheckBox::toggled, this, [this](bool on) {
        state.set(StyleField::Wrap, &StyleRecord::wrap, flagOrNone(on));
        changed();
    });
    auto* merge = new QCheckBox(QStringLiteral("Merge cells"));
    merge->setObjectName(QStringLiteral("merge"));
    merge->setChecked(state.mergeTicked);
    merge->setEnabled(state.mergeable);
    // Only mergeTicked is recorded; the style is not touched and changed() is not called.
    connect(merge, &QCheckBox::toggled, this, [this](bool on) { state.mergeTicked = on; });
    control->layout()->addWidget(wrap);
    control->layout()->addWidget(merge);
    column->addWidget(control);
    column->addStretch(1);
    return w;
}

QWidget* FormatCellsForm::fontPage() {
    QVBoxLayout* column = nullptr;
    QWidget* w = page("page.font", &column);
    const StyleRecord& s = state.working;

    auto* lists = new QHBoxLayout;
    lists->setSpacing(10);
    const auto labelled = [](const char* label, QListWidget* list) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(plainLabel(QString::fromLatin1(label)));
        box->addWidget(list);
        return box;
    };
    QListWidget* font = listBox(QStringLiteral("font"), 140);
    font->addItems(fontFamilies());
    // An unset font shows as Calibri; a family missing from the list gives row -1, so nothing is
    // selected.
    font->setCurrentRow(int(fontFamilies().indexOf(s.font ? QString::fromStdU16String(*s.font)
                                                          : QStringLiteral("Calibri"))));
    connect(font, &QListWidget::currentTextChanged, this, [this](const QString& family) {
        // An empty name arrives when the selection is cleared; Calibri, the shown default, is
        // stored as unset.
        if (family.isEmpty()) return;
        state.set(StyleField::Font, &StyleRecord::font,
                  family == u"Calibri" ? OptText() : OptText(family.toStdU16String()));
        changed();
    });
    QListWidget* style = listBox(QStringLiteral("fontStyle"), 140);
    style->addItems({"Regular", "Italic", "Bold", "Bold Italic"});
    // The row is bold × 2 + italic, so Bold Italic is 3; the handler decodes r ≥ 2 as bold and an
    // odd r as italic.
    style->setCurrentRow((s.bold.value_or(false) ? 2 : 0) + (s.italic.value_or(false) ? 1 : 0));
    connect(style, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r < 0) return;
        state.set(StyleField::Bold, &StyleRecord::bold, flagOrNone(r >= 2));
        state.set(StyleField::Italic, &StyleRecord::italic, flagOrNone(r % 2 == 1));
        changed();
    });
    QListWidget* size = listBox(QStringLiteral("size"), 140);
    size->addItems(fontSizes());
    // 'g' formatting turns 11.0 into "11" so that it matches the list; a size not in the list,
    // such as 13, selects no row.
    size->setCurrentRow(int(fontSizes().indexOf(QString::number(s.size.value_or(11), 'g', 10))));
    connect(size, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        const double points = text.toDouble();
        // Non-positive or unparsable text is ignored; 11, the shown default, is stored as unset.
        if (points <= 0) return;
        state.set(StyleField::Size, &StyleRecord::size,
                  points == 11 ? std::optional<double>() : std::optional<double>(points));
        changed();
    });
    lists->addLayout(labelled("Font:", font), 13);
    lists->addLayout(labelled("Font style:", style), 10);
    lists->addLayout(labelled("Size:", size), 7);
    column->addLayout(lists);

    auto* color = new ColorChooser(QStringLiteral("Automatic"));
    color->setObjectName(QStringLiteral("color"));
    color->setColor(s.color ? QColor(QString::fromStdU16String(*s.color)) : QColor(Qt::black));
    // Choosing the none-entry clears the colour and shows black, just as an unset colour is shown.
    color->picked = [this, color](std::optional<QString> hex) {
        state.set(StyleField::Color, &StyleRecord::color,
                  hex ? OptText(hex->toStdU16String()) : OptText());
        color->setColor(hex ? QColor(*hex) : QColor(Qt::black));
        changed();
    };
    auto* automatic = new QPushButton(QStringLiteral("Automatic"));
    automatic->setObjectName(QStringLiteral("automatic"));
    // Does the same as the chooser's none-entry.
    connect(automatic, &QPushButton::clicked, this, [this, color] {
        state.set(StyleField::Color, &StyleRecord::color, OptText());
        color->setColor(QColor(Qt::black));
        changed();
    });
    auto* underline = new QCheckBox(QStringLiteral("Underline"));
    underline->setObjectName(QStringLiteral("underline"));
    underline->setChecked(s.underline.value_or(false));
    connect(underline, &QCheckBox::toggled, this, [this](bool on) {
        state.set(StyleField::Underline, &StyleRecord::underline, flagOrNone(on));
        changed();
    });
    auto* strike = new QCheckBox(QStringLiteral("Strikethrough"));
    strike->setObjectName(QStringLiteral("strike"));
    strike->setChecked(s.strike.value_or(false));
    connect(strike, &QCheckBox::toggled, this, [this](bool on) {
        state.set(StyleField::Strike, &StyleRecord::strike, flagOrNone(on));
        changed();
    });
    column->addWidget(formRow(QStringLiteral("Color:"), {color, automatic}));
    auto* effects = new QHBoxLayout;
    effects->addWidget(underline);
    effects->addWidget(strike);
    effects->addStretch(1);
    column->addLayout(effects);

    QGroupBox* preview = fieldset(QStringLiteral("Preview"));
    // The preview keeps a reference to the state and paints from it, so it reflects the working
    // style at the time it paints.
    preview->layout()->addWidget(new PreviewBox(state));
    column->addWidget(preview, 1);
    return w;
}

}  // namespace cellora
