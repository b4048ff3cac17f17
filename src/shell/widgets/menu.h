#pragma once
// Pop-up menus with submenus, and free-form pop-up panels. They are drawn inside the window that
// owns them (a layer over its widgets), so they never leave it: placement keeps them 4 pixels
// inside its edges. Open menus form a stack per window; pressing the mouse outside every open
// menu, or Escape, closes them all, and opening a new top menu closes the old ones.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace cellora {

struct MenuItem {
    QString label;
    QString icon;      // icon name (icons.h); empty for none
    QString shortcut;  // text shown at the right, in the muted colour
    std::function<void()> cmd;
    std::vector<MenuItem> submenu;
    bool checked = false;  // a tick in the icon place
    bool disabled = false;
    bool sep = false;           // a separator line
    QString heading;            // a group heading row when not empty
    QWidget* custom = nullptr;  // a control put in unchanged; the menu takes ownership

    static MenuItem separator() {
        MenuItem item;
        item.sep = true;
        return item;
    }
    static MenuItem headingRow(QString text) {
        MenuItem item;
        item.heading = std::move(text);
        return item;
    }
};

// Closes every open menu of `window` and opens one with its top-left at `pos` (coordinates of
// `window`, normally the top-level window), moved inside the window as needed.
void showMenuAt(QWidget* window, QPoint pos, std::vector<MenuItem> items);
// The same at the control's bottom-left corner.
void showMenuBelow(QWidget* control, std::vector<MenuItem> items);
// A free-form panel in the menu frame (4 pixels of inner space) below the control, closed like a
// menu. The panel is re-parented and owned by the pop-up; it is destroyed when the pop-up closes.
void showPopupBelow(QWidget* control, QWidget* panel);
// The same with the panel's right edge at the control's right edge.
void showPopupBelowRight(QWidget* control, QWidget* panel);
// A free-form pop-up below `anchor` (coordinates of `window`): its left edge at the anchor's
// left, or its right edge at the anchor's right when `alignRight`.
void showPopupUnder(QWidget* window, const QRect& anchor, QWidget* panel, bool alignRight = false);
void closeMenus(QWidget* window);
// Whether any menu or pop-up of the window is open: the controller ignores shortcuts then.
bool menusOpen(const QWidget* window);
// The open menus of the window, top menu first (for tests and keyboard routing).
std::vector<QWidget*> openMenus(const QWidget* window);

// Where a menu of `menu` size asked for at `at` goes in a window of `window` size. When it would
// pass the right edge less 4 pixels, a submenu moves to the left of its parent item (its right
// edge 2 pixels inside `parentItemLeft`) and any other menu ends 4 pixels inside the window;
// when it would pass the bottom less 4, it moves up (not above 4). It stays at least 2 pixels
// from the left and top edges.
QPoint menuPosition(QPoint at, QSize menu, QSize window,
                    std::optional<int> parentItemLeft = std::nullopt);

}  // namespace cellora
