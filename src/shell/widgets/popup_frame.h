#pragma once
// The frame shared by menus, pop-up panels and dialogs, and the per-window stack of open menus.
// Internal to the widgets folder: the rest of the shell goes through menu.h.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

namespace cellora {

// A soft shadow under a floating widget of the window. It is a sibling stacked just below its
// target, follows it as it moves, and lets the pointer through.
class DropShadow : public QWidget {
    Q_OBJECT
  public:
    // Creates the shadow of `target` (a child of the window); it goes when the target goes.
    static void attach(QWidget* target);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    explicit DropShadow(QWidget* target);
    void follow();
    QPointer<QWidget> target_;
};

// A menu or pop-up panel: the panel colour inside a 1-pixel border with the look's corner
// radius, drawn over the window's other widgets. `depth` is 0 for a top menu, 1 for its
// submenu, and so on.
class PopupFrame : public QWidget {
    Q_OBJECT
  public:
    PopupFrame(QWidget* window, int depth);
    int depth() const noexcept { return depth_; }
    // Sizes the frame to its layout (at most the window height minus 20), places it at `at`
    // (window coordinates) by the menu placement rules, and shows it on top.
    void openAt(QPoint at, std::optional<int> parentItemLeft = std::nullopt);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int depth_;
};

// The open menus of one window, top menu first. While any is open it watches the application's
// events: a press outside every menu closes them all (the press goes on to what is under it),
// Escape closes them all and goes no further, and no context menu opens over a menu.
class MenuLayer : public QObject {
    Q_OBJECT
  public:
    // The layer of the window `widget` belongs to; made on first use when `create`.
    static MenuLayer* of(const QWidget* widget, bool create);

    void push(PopupFrame* frame);
    // Closes the menus at `depth` and deeper.
    void closeFrom(int depth);
    void closeAll() { closeFrom(0); }
    std::vector<PopupFrame*> frames() const;
    bool empty() const { return frames().empty(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit MenuLayer(QWidget* window);
    bool inWindow(QObject* object) const;
    bool insideMenu(QPointF global) const;

    QWidget* window_;
    std::vector<QPointer<PopupFrame>> frames_;
    QPointer<QWidget> focusBefore_;  // where the keyboard focus goes back to
    bool filtering_ = false;
};

}  // namespace cellora
