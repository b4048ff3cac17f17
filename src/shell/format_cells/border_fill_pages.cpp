// The Border and Fill tabs.

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/dialogs/form.h"
#include "shell/format_cells/format_cells_dialog.h"
#include "shell/format_cells/format_cells_widgets.h"
#include "shell/widgets/color_picker.h"

namespace cellora {

namespace {

// These two lists are parallel. Row r of the style list shows LineLabels[r] and stores
// LineStyles[r], so both lists must keep the same order and length.
const QStringList LineLabels = {"Thin", "Medium", "Thick", "Dashed", "Dotted", "Double", "Hair"};
const QStringList LineStyles = {"thin", "medium", "thick", "dashed", "dotted", "double", "hair"};
// Row r of the fill swatch grid uses FillTints[r] as its tint. The grid's six rows depend on these
// six entries.
constexpr double FillTints[] = {0, 0.8, 0.6, 0.4, -0.25, -0.5};

// The button gets its object name here. Ownership passes to the widget once the button is added to
// a layout.
QPushButton* button(const char* label, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(label));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// The left side holds the line style list and the colour chooser. The right side holds the presets
// and a 3×3 pad of side toggles around a preview cell. Every control writes into state.borders,
// sets its changed flag so OK applies borders, and then calls changed() to repaint the pad and
// previews.
QWidget* FormatCellsForm::borderPage() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("page.border"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    BorderState& b = state.borders;

    QGroupBox* line = fieldset(QStringLiteral("Line"));
    line->layout()->addWidget(plainLabel(QStringLiteral("Style:")));
    QListWidget* styles = listBox(QStringLiteral("lineStyle"), 150);
    styles->addItems(LineLabels);
    // indexOf returns -1 for a style that is not in LineStyles, such as one read from a cell.
    // Clamping to 0 selects "thin" in that case.
    styles->setCurrentRow(std::max(0, int(LineStyles.indexOf(b.style))));
    connect(styles, &QListWidget::currentRowChanged, this, [this](int r) {
        // currentRowChanged reports -1 when the list has no current item. Indexing LineStyles with
        // it would be out of range.
        if (r < 0) return;
        state.borders.style = LineStyles[r];
        state.borders.changed = true;
        changed();
    });
    line->layout()->addWidget(styles);
    auto* color = new ColorChooser(QStringLiteral("Automatic"));
    color->setObjectName(QStringLiteral("lineColor"));
    color->setColor(QColor(b.color));
    color->picked = [this, color](std::optional<QString> hex) {
        // The chooser's "Automatic" pick arrives as nullopt. It is stored as black so that the
        // colour stays a hex string bordersAt can write into each edge.
        state.borders.color = hex.value_or(QStringLiteral("#000000"));
        state.borders.changed = true;
        color->setColor(QColor(state.borders.color));
        changed();
    };
    line->layout()->addWidget(formRow(QStringLiteral("Color:"), {color}));
    // The cast needs fieldset to give the box a QVBoxLayout. The stretch keeps the list and the
    // colour row at the top.
    static_cast<QVBoxLayout*>(line->layout())->addStretch(1);
    row->addWidget(line);

    auto* right = new QVBoxLayout;
    QGroupBox* presets = fieldset(QStringLiteral("Presets"));
    auto* presetRow = new QHBoxLayout;
    QPushButton* none = button("None", "presetNone");
    QPushButton* outline = button("Outline", "presetOutline");
    QPushButton* inside = button("Inside", "presetInside");
    for (QPushButton* p : {none, outline, inside}) presetRow->addWidget(p);
    presetRow->addStretch(1);
    static_cast<QVBoxLayout*>(presets->layout())->addLayout(presetRow);
    right->addWidget(presets);

    QGroupBox* pad = fieldset(QStringLiteral("Border"));
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    // The grid is 3×3. The corners stay empty, the four side toggles sit in the middle of each
    // edge, and the BorderPadCell fills the centre at row 1, column 1.
    grid->setColumnMinimumWidth(0, 30);
    grid->setColumnMinimumWidth(1, 120);
    grid->setColumnMinimumWidth(2, 30);
    grid->setRowMinimumHeight(0, 30);
    grid->setRowMinimumHeight(1, 80);
    grid->setRowMinimumHeight(2, 30);
    struct Side {
        const char* label;
        // A pointer to member lets one loop connect each toggle to its own flag in BorderState.
        bool BorderState::*flag;
        int r, c;
    };
    const Side sides[] = {{"Top", &BorderState::top, 0, 1},
                          {"L", &BorderState::left, 1, 0},
                          {"R", &BorderState::right, 1, 2},
                          {"Bottom", &BorderState::bottom, 2, 1}};
    // The toggles are kept so the presets can push their new flags back onto the buttons.
    std::vector<std::pair<ToggleButton*, bool BorderState::*>> toggles;
    for (const Side& side : sides) {
        auto* t = new ToggleButton(QString::fromLatin1(side.label), ToggleButton::Look::Toggle);
        t->setObjectName(QStringLiteral("border") + QString::fromLatin1(side.label));
        t->setChecked(b.*side.flag);
        // The flag is captured by value because side is a loop variable that ends with the loop.
        connect(t, &QAbstractButton::toggled, this, [this, flag = side.flag](bool on) {
            state.borders.*flag = on;
            state.borders.changed = true;
            changed();
        });
        grid->addWidget(t, side.r, side.c, Qt::AlignCenter);
        toggles.emplace_back(t, side.flag);
    }
    // Only the four outer sides have toggles. insideH and insideV change only through the presets.
    grid->addWidget(new BorderPadCell(state), 1, 1);
    static_cast<QVBoxLayout*>(pad->layout())->addLayout(grid);
    QLabel* hint = mutedLabel(QStringLiteral("Click the buttons to toggle each border."));
    pad->layout()->addWidget(hint);
    right->addWidget(pad);
    right->addStretch(1);
    row->addLayout(right, 1);

    // The presets set flags; the toggles follow without reporting back.
    const auto sync = [this, toggles] {
        for (const auto& [t, flag] : toggles) {
            // Without the blocker, each setChecked would run that side's toggled handler and call
            // changed() once per toggle. With it, a preset calls changed() once.
            const QSignalBlocker quiet(t);
            t->setChecked(state.borders.*flag);
        }
        state.borders.changed = true;
        changed();
    };
    connect(none, &QPushButton::clicked, this, [this, sync] {
        BorderState& s = state.borders;
        // None clears all six flags. Outline sets only the four outer sides and leaves the inside
        // flags as they were. Inside sets only the inside flags, so pressing Outline and then
        // Inside gives every edge.
        s.top = s.bottom = s.left = s.right = s.insideH = s.insideV = false;
        sync();
    });
    connect(outline, &QPushButton::clicked, this, [this, sync] {
        BorderState& s = state.borders;
        s.top = s.bottom = s.left = s.right = true;
        sync();
    });
    connect(inside, &QPushButton::clicked, this, [this, sync] {
        state.borders.insideH = state.borders.insideV = true;
        sync();
    });
    return w;
}

// Every fill choice goes through state.set, which records Fill in changes so OK patches it. A fill
// of nullopt removes the fill from the cells.
QWidget* FormatCellsForm::fillPage() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("page.fill"));
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    const std::optional<std::u16string>& fill = state.working.fill;

    auto* more = new ColorChooser(QStringLiteral("No Color"));
    more->setObjectName(QStringLiteral("moreColors"));
    // When there is no fill, the chooser shows white.
    more->setColor(fill ? QColor(QString::fromStdU16String(*fill)) : QColor(Qt::white));
    // setFill is shared by the chooser, the No Color button and every swatch, so each of them
    // updates the state, the chooser and the previews in the same way.
    const auto setFill = [this, more](std::optional<QString> hex) {
        state.set(StyleField::Fill, &StyleRecord::fill,
                  hex ? std::optional<std::u16string>(hex->toStdU16String()) : std::nullopt);
        more->setColor(hex ? QColor(*hex) : QColor(Qt::white));
        changed();
    };
    more->picked = setFill;

    QPushButton* noColor = button("No Color", "noColor");
    connect(noColor, &QPushButton::clicked, this, [setFill] { setFill(std::nullopt); });
    column->addWidget(formRow(QStringLiteral("Background Color:"), {noColor}));

    auto* swatches = new QGridLayout;
    swatches->setSpacing(0);
    // The swatch grid has six rows and ten columns. Column c uses base colour BaseThemeColors[c]
    // and row r uses tint FillTints[r], so BaseThemeColors needs at least ten entries.
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 10; ++c) {
            const QString hex =
                tintColor(QLatin1String(BaseThemeColors[std::size_t(c)]), FillTints[r]);
            auto* swatch = new Swatch(hex);
            // Each swatch captures its own hex string by value, so clicking it always sets that
            // colour.
            connect(swatch, &QAbstractButton::clicked, this, [setFill, hex] { setFill(hex); });
            swatches->addWidget(swatch, r, c);
        }
    }
    auto* swatchRow = new QHBoxLayout;
    swatchRow->addLayout(swatches);
    swatchRow->addStretch(1);
    column->addLayout(swatchRow);
    column->addWidget(formRow(QStringLiteral("More colors:"), {more}));

    QGroupBox* sampleBox = fieldset(QStringLiteral("Sample"));
    // The preview keeps a reference to state and paints from it. changed() finds it among the
    // form's children to repaint it.
    sampleBox->layout()->addWidget(new PreviewBox(state));
    column->addWidget(sampleBox, 1);
    return w;
}

}  // namespace cellora
