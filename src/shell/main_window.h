#pragma once
// The program's one window: frameless, a column of regions that the controller fills (title bar,
// ribbon, formula bar, grid, sheet bar, status bar). It owns nothing of the document. Without a
// system frame the window resizes from a thin band along its edges, which it watches on its
// native window before any child widget sees the pointer. Closing asks the controller first.
//
// A side panel (the Appearance panel) docks at the right edge; while it is shown the regions under
// the title bar leave its width free, so it covers nothing. Behind all
// the regions may lie the wallpaper, which shows through see-through regions.

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace cellora {

class TitleBar;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int InitialWidth = 1280;
    static constexpr int InitialHeight = 800;
    static constexpr int MinimumWidth = 720;
    static constexpr int MinimumHeight = 420;
    // The band along the edges that resizes an unmaximised window.
    static constexpr int ResizeMargin = 5;

    explicit MainWindow(QWidget* parent = nullptr);

    // The regions, top to bottom.
    QVBoxLayout& column() const noexcept { return *column_; }
    // The bar shows "Restore Down" while the window is maximised and drives the window buttons.
    void setTitleBar(TitleBar* bar);
    // Asked before the window closes; the window stays when it answers false.
    std::function<bool()> closeGuard;

    void toggleMaximized();
    // Centres the window on its screen's available area.
    void centre();
    // Docks a panel at the right edge, `width` pixels wide, from `top` pixels below the top of
    // the window down; null undocks. The regions under the title bar make room for it.
    void setSidePanel(QWidget* panel, int width, int top);
    // A region that keeps the whole width and makes room for the side panel itself, told the
    // panel's width (0 without one): the ribbon, whose tab row runs above the panel.
    void setSelfInsetRegion(QWidget* region, std::function<void(int)> inset);
    QWidget* sidePanel() const noexcept { return sidePanel_; }

  signals:
    void resized();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Qt::Edges edgesAt(QPointF pos) const;
    bool handleEdgeEvent(QEvent* event);
    void showCursorFor(Qt::Edges edges, QPointF pos);

    void placeSidePanel();

    QVBoxLayout* column_;
    TitleBar* titleBar_ = nullptr;
    QWidget* sidePanel_ = nullptr;
    int sideWidth_ = 0;
    int sideTop_ = 0;
    std::function<void(int)> selfInset_;

    // Resizing by hand on platforms that cannot resize a window for the program.
    Qt::Edges resizing_;
    QPoint resizeStartGlobal_;
    QRect resizeStartGeometry_;
    bool edgeCursor_ = false;
};

}  // namespace cellora
