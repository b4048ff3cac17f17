/*
 * Builds the colour pop-up that pickColor shows under a control: a none-row, a six-row theme grid,
 * a one-row standard grid and a "More Colors…" row, stacked in one panel and handed to
 * showPopupBelow. Each swatch reports its hex through its picked callback to choose, which closes
 * the menus and then calls the caller's onPick. onPick is kept in a shared_ptr so the swatch rows,
 * the none-row and the colour chooser opened from "More Colors…" all call the same function.
 * tintColor and themeSwatch derive every theme swatch from BaseThemeColors and TintTable.
 */
#include "shell/widgets/color_picker.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "shell/widgets/menu.h"
#include "shell/widgets/menu_row.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// Tint factors of the theme swatches by row; the first three columns (white, black, the light
// grey) have their own, the seven others share the last.
constexpr double TintTable[6][4] = {
    {0, 0, 0, 0},
    {-0.05, 0.5, -0.1, 0.8},
    {-0.15, 0.35, -0.25, 0.6},
    {-0.25, 0.25, -0.5, 0.4},
    {-0.35, 0.15, -0.75, -0.25},
    {-0.5, 0.05, -0.9, -0.5},
};

// Swatches are 18 pixels square with 2 pixels between them, and each grid has 8 pixels of margin
// at its sides.
constexpr int SwatchSize = 18;
constexpr int SwatchGap = 2;
constexpr int SideSpace = 8;
const QColor SwatchBorder(0, 0, 0, 64);

using Pick = std::function<void(std::optional<QString>)>;

// One colour square. The hovered one gets a 2-pixel accent outline.
class Swatch : public QWidget {
  public:
    Swatch(QString hex, const QString& tip, QWidget* parent)
        : QWidget(parent), hex_(std::move(hex)) {
        setFixedSize(SwatchSize, SwatchSize);
        setToolTip(tip);
        setAccessibleName(hex_);
        // WA_Hover with the enter and leave handlers below repaints the swatch, so underMouse()
        // switches the accent outline on and off.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }
    const QString& hex() const noexcept { return hex_; }
    std::function<void(const QString&)> picked;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(hex_));
        p.setPen(SwatchBorder);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (underMouse()) {
            p.setPen(QPen(uiColors().accent, 2));
            // The 1-pixel inset keeps the 2-pixel pen inside the square, drawn over the thin
            // border.
            p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }
    void enterEvent(QEnterEvent* event) override {
        update();
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        QWidget::leaveEvent(event);
    }
    // The press is accepted here so it does not propagate to the panel; the choice is made on
    // release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    // Only a left-button release inside the square picks, so pressing and dragging off the swatch
    // cancels.
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            picked)
            picked(hex_);
    }

  private:
    QString hex_;
};

// Always ten columns; colour(r, c) gives each swatch's hex, so rows = 6 makes the 60 theme
// swatches and rows = 1 the ten standard ones.
QWidget* swatchGrid(QWidget* parent, int rows, const QString& tip,
                    const std::function<QString(int, int)>& colour,
                    const std::function<void(const QString&)>& picked) {
    auto* grid = new QWidget(parent);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(SideSpace, 0, SideSpace, 4);
    layout->setSpacing(SwatchGap);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 10; ++c) {
            auto* swatch = new Swatch(colour(r, c), tip, grid);
            swatch->picked = picked;
            layout->addWidget(swatch, r, c);
        }
    }
    return grid;
}

// The chooser deletes itself when closed, and it reports every colour it shows, not just the
// confirmed one.
void openChooser(QWidget* window, const std::shared_ptr<Pick>& onPick) {
    auto* chooser = new QColorDialog(window);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // Every change in the chooser reaches the caller at once, so the selection follows it.
    QObject::connect(chooser, &QColorDialog::currentColorChanged, chooser,
                     [onPick](const QColor& c) { (*onPick)(c.name(QColor::HexRgb)); });
    QObject::connect(chooser, &QColorDialog::colorSelected, chooser,
                     [window, onPick](const QColor& c) {
                         (*onPick)(c.name(QColor::HexRgb));
                         // Only confirming closes the menus, which removes the picker pop-up;
                         // until then the pop-up stays under the chooser.
                         closeMenus(window);
                     });
    chooser->open();
}

}  // namespace

// Example: channel 200 with factor -0.25 gives 200 × 0.75 = 150; channel 68 with factor 0.4 gives
// 68 + 187 × 0.4 = 142.8, rounded to 143. A factor of 0 takes the lightening branch and leaves the
// channel as it is.
QString tintColor(const QString& hex, double factor) {
    const QColor base(hex);
    auto tint = [factor](int channel) {
        const double v = factor < 0 ? channel * (1 + factor) : channel + (255 - channel) * factor;
        return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
    };
    return QStringLiteral("#%1%2%3")
        .arg(tint(base.red()), 2, 16, QLatin1Char('0'))
        .arg(tint(base.green()), 2, 16, QLatin1Char('0'))
        .arg(tint(base.blue()), 2, 16, QLatin1Char('0'));
}

// Out-of-range positions are clamped rather than rejected. Row 0 uses factor 0, so it shows the
// base colours. Columns 3 to 9 share TintTable column 3. Example: row 1, column 0 (white) uses
// -0.05: 255 × 0.95 = 242.25, rounded to 242, giving "#f2f2f2".
QString themeSwatch(int row, int column) {
    row = std::clamp(row, 0, 5);
    column = std::clamp(column, 0, 9);
    return tintColor(QLatin1String(BaseThemeColors[column]), TintTable[row][std::min(column, 3)]);
}

// A missing onPick becomes a no-op, so the callbacks below never need a null check.
void pickColor(QWidget* control, PickColorOptions options) {
    QWidget* window = control->window();
    auto onPick =
        std::make_shared<Pick>(options.onPick ? std::move(options.onPick) : Pick([](auto) {}));
    // The picker closes before the caller hears of the choice.
    auto choose = [window, onPick](std::optional<QString> colour) {
        closeMenus(window);
        (*onPick)(std::move(colour));
    };

    auto* panel = new QWidget;
    panel->setFont(uiFont());
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The none-row passes an empty optional, which means "no colour" to the caller.
    auto* none = new MenuRow(
        MenuRow::Look{.label = options.noneLabel, .icon = QStringLiteral("close")}, panel);
    none->clicked = [choose](MenuRow*) { choose(std::nullopt); };
    column->addWidget(none);

    column->addWidget(new MenuHeading(QStringLiteral("Theme Colors"), panel));
    column->addWidget(swatchGrid(panel, 6, QStringLiteral("Theme color"), themeSwatch,
                                 [choose](const QString& hex) { choose(hex); }));
    column->addWidget(new MenuHeading(QStringLiteral("Standard Colors"), panel));
    column->addWidget(swatchGrid(
        panel, 1, QStringLiteral("Standard color"),
        [](int, int c) { return QString::fromLatin1(StandardColors[c]); },
        [choose](const QString& hex) { choose(hex); }));
    column->addWidget(new MenuSeparator(panel));

    auto* more = new MenuRow(MenuRow::Look{.label = QStringLiteral("More Colors\u2026"),
                                           .icon = QStringLiteral("palette")},
                             panel);
    // This row opens the chooser and leaves the pop-up open; the menus close only when a colour is
    // confirmed in the chooser.
    more->clicked = [window, onPick](MenuRow*) { openChooser(window, onPick); };
    column->addWidget(more);

    showPopupBelow(control, panel);
}

}  // namespace cellora
