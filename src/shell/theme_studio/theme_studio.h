#pragma once
// The Appearance panel: the editor of the user's look, docked at the right edge of the window
// below the title bar. Five pages (Themes, Colors, Background, Motion, Style), an undo history
// of the last 40 looks, and named themes of the user's own. Every control applies its change at
// once through App::setLook, so the whole window restyles while the user works.
//
// A continuous drag (a slider, a colour) is one undo step: a look is recorded only when more
// than 700 ms passed since the previous change, or when the change is a whole theme. Pages are
// rebuilt after discrete choices (switches, segments, tiles) and left alone during sliders and
// typing, so those keep the pointer and the focus.

#include <QString>
#include <QVariant>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>

#include "appearance/look.h"

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace cellora {

class App;
class PageTab;

class ThemeStudio : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Width = 330;
    // The panel starts below the ribbon's tab row, which stays whole above it.
    static constexpr int Top = 60;
    static constexpr int HistoryLimit = 40;
    static constexpr int StepMs = 700;

    ThemeStudio(App& app, QWidget* window);

    // Opens the panel on a page ("themes", "colors", "background", "animation", "style"), or
    // on the last one shown.
    void open(const QString& page = {});
    void close();
    void toggle();
    bool isOpen() const noexcept { return open_; }
    // Draws the current page again when the panel is open.
    void refresh();
    const QString& page() const noexcept { return page_; }
    void showPage(const QString& page);

    // One appearance change to a copy of the current look, named "Custom" from then on.
    void edit(const std::function<void(Look&)>& change, bool redraw = false);
    // Switches to a whole theme as it is (its id and name kept).
    void pick(const Look& theme);
    // Back one appearance change.
    void undo();
    // The default look of the current mode: "Cellora Dark" or "Cellora Classic".
    void reset();
    // Asks for a name and keeps the current look among the user's themes.
    void saveTheme();
    // A palette built from one colour; the top bar's gradient ends at `end` when given.
    void fromColor(const QString& color, bool dark, bool redraw = true,
                   std::optional<QString> end = std::nullopt);
    // A random colour theme, light or dark, with its top bar in a gradient.
    void surprise();
    // Turns a decoration on: a sheet or toolbars still fully opaque become see-through.
    static void applySeeThroughDefaults(Look& look);

    int historySize() const noexcept { return int(history_.size()); }
    QScrollArea& body() const noexcept { return *scroll_; }
    QAbstractButton& undoButton() const noexcept { return *undoButton_; }
    // The user's saved themes, newest first.
    std::vector<Look> savedThemes() const;
    void deleteSavedTheme(const QString& id);

    // The clock of the undo steps, in milliseconds; tests give their own.
    std::function<qint64()> clock;
    // The picture file chooser; tests give their own. An empty path means cancelled.
    std::function<QString()> choosePictureFile;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void recordHistory(bool force);
    void redraw();
    void updateFooter();
    void slideIn();
    void placeShadow();
    QWidget* buildThemesPage();
    QWidget* buildColorsPage();
    QWidget* buildBackgroundPage();
    QWidget* buildMotionPage();
    QWidget* buildStylePage();
    // The sliders "Sheet" and "Toolbars" of a decorated look.
    QWidget* seeThroughSection(QWidget* parent);
    void choosePicture();
    void writeSavedThemes(const std::vector<Look>& looks);

    App& app_;
    bool open_ = false;
    QString page_ = QStringLiteral("themes");
    std::deque<Look> history_;
    std::optional<qint64> lastEdit_;
    std::vector<PageTab*> tabs_;
    QScrollArea* scroll_ = nullptr;
    QAbstractButton* undoButton_ = nullptr;
    QWidget* shadow_ = nullptr;
};

// The command "appearance": opens the panel (on the page given as the argument) or closes it.
void appearanceCommand(App& app, const QVariant& arg);

}  // namespace cellora
