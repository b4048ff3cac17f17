/*
 * Builds and places the window's menus and pop-ups inside the window itself. A MenuLayer, reached
 * through MenuLayer::of, holds the open PopupFrames by depth. MenuPanel is a PopupFrame that lists
 * MenuItems as rows, opens a deeper panel when a submenu row is hovered, and closes every menu
 * before running a chosen command. showMenuAt and showPopupUnder always close what is open first,
 * then push the new frame and call openAt on it. menuPosition holds the arithmetic that keeps a
 * menu inside the window.
 */
#include "shell/widgets/menu.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/widgets/menu_row.h"
#include "shell/widgets/popup_frame.h"

namespace cellora {

namespace {

// MinimumWidth is a floor; sizeHint uses the content width plus 2 when that is wider.
constexpr int MinimumWidth = 190;
constexpr int EndSpace = 3;     // above the first row and below the last
constexpr int PopupSpace = 4;   // around the panel of a free-form pop-up
constexpr int EdgeSpace = 4;    // menus keep this far inside the window's right and bottom
constexpr int CornerSpace = 2;  // and at least this far from its left and top

// Gives every custom control of the item tree to the top menu, hidden, so that a control listed
// in a submenu outlives that submenu's closing and goes when the top menu goes.
void adoptCustoms(const std::vector<MenuItem>& items, QWidget* owner) {
    // The tree is walked to any depth, so custom controls in nested submenus are adopted too.
    for (const MenuItem& item : items) {
        if (item.custom != nullptr) {
            item.custom->hide();
            item.custom->setParent(owner);
        }
        adoptCustoms(item.submenu, owner);
    }
}

class MenuPanel : public PopupFrame {
  public:
    // A null root means this is the top menu: it becomes its own root and adopts every custom
    // control. A submenu receives its own copy of its items, and rows_ points into that copy,
    // which is never resized after construction.
    MenuPanel(QWidget* window, int depth, std::vector<MenuItem> items, MenuPanel* root)
        : PopupFrame(window, depth), items_(std::move(items)), root_(root) {
        if (root == nullptr) {
            root_ = this;
            adoptCustoms(items_, this);
        }
        auto* frameLayout = new QVBoxLayout(this);
        // These one-pixel margins are the 2 added in sizeHint.
        frameLayout->setContentsMargins(1, 1, 1, 1);
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->viewport()->setAutoFillBackground(false);
        frameLayout->addWidget(scroll_);

        body_ = new QWidget(scroll_);
        auto* column = new QVBoxLayout(body_);
        column->setContentsMargins(0, EndSpace, 0, EndSpace);
        column->setSpacing(0);
        for (const MenuItem& item : items_) column->addWidget(rowFor(item));
        scroll_->setWidget(body_);
        // The frame paints the panel; the scroll area would fill in the window colour.
        body_->setAutoFillBackground(false);
    }

    // Before its body is deleted, a submenu hands its custom controls back to the root, hidden, so
    // they are not destroyed with it. root_ is a QPointer, so if the root is already gone, nothing
    // is done.
    ~MenuPanel() override {
        if (root_ == this || root_ == nullptr) return;
        for (QWidget* custom : customs_) {
            custom->hide();
            custom->setParent(root_);
        }
    }

    // The height is limited to the window height less 20, with a floor of 40; when cut, the scroll
    // bar's width is added so rows keep their width. For example, 700 pixels of content in a
    // 500-high window give a height of 480.
    QSize sizeHint() const override {
        const QSize content = body_->sizeHint();
        QSize size(std::max(MinimumWidth, content.width() + 2), content.height() + 2);
        const int room = std::max(40, parentWidget()->height() - 20);
        if (size.height() > room) {
            size.setHeight(room);
            size.rwidth() += scroll_->verticalScrollBar()->sizeHint().width();
        }
        return size;
    }

  private:
    // Row kinds are checked in this order: separator, heading, custom control, ordinary row. A
    // custom control is moved into body_, shown, and remembered for the destructor.
    QWidget* rowFor(const MenuItem& item) {
        if (item.sep) return new MenuSeparator(body_);
        if (!item.heading.isEmpty()) return new MenuHeading(item.heading, body_);
        if (item.custom != nullptr) {
            item.custom->setParent(body_);
            item.custom->show();
            customs_.push_back(item.custom);
            return item.custom;
        }
        auto* row = new MenuRow({item.label, item.icon, item.shortcut, item.checked, item.disabled,
                                 !item.submenu.empty()},
                                body_);
        row->entered = [this](MenuRow* r) { hovered(r); };
        row->clicked = [this](MenuRow* r) { chosen(r); };
        rows_.emplace_back(row, &item);
        return row;
    }

    const MenuItem* itemOf(const MenuRow* row) const {
        for (const auto& [r, item] : rows_) {
            if (r == row) return item;
        }
        return nullptr;
    }

    // Hovering the row whose submenu is already open keeps it open. Any other row closes deeper
    // menus and opens its own submenu unless it is disabled.
    void hovered(MenuRow* row) {
        for (const auto& [r, item] : rows_) {
            if (r != row) r->setHighlighted(false);
        }
        if (sub_ != nullptr && subRow_ == row) return;
        closeDeeper();
        if (row->hasSubmenu() && !row->isDisabled()) openSubmenu(row);
    }

    // A submenu row opens its submenu instead of running anything. The command is copied because
    // closeAll destroys this panel, and with it items_.
    void chosen(MenuRow* row) {
        if (row->hasSubmenu()) {
            if (sub_ == nullptr || subRow_ != row) hovered(row);
            return;
        }
        const MenuItem* item = itemOf(row);
        if (item == nullptr) return;
        // Closed first, so that the action finds the window as the user will see it.
        const std::function<void()> cmd = item->cmd;
        if (MenuLayer* layer = MenuLayer::of(this, false)) layer->closeAll();
        if (cmd) cmd();
    }

    void closeDeeper() {
        // Closes every panel deeper than this one.
        if (MenuLayer* layer = MenuLayer::of(this, false)) layer->closeFrom(depth() + 1);
        sub_ = nullptr;
        subRow_ = nullptr;
    }

    // The new panel overlaps the row's right edge by 2 pixels and starts 4 pixels above the row.
    // The row's left edge is passed on so menuPosition can flip the panel to the left of the row.
    void openSubmenu(MenuRow* row) {
        const MenuItem* item = itemOf(row);
        MenuLayer* layer = MenuLayer::of(this, true);
        if (item == nullptr || layer == nullptr) return;
        QWidget* window = parentWidget();
        auto* panel = new MenuPanel(window, depth() + 1, item->submenu, root_);
        layer->push(panel);
        const QRect place(row->mapTo(window, QPoint(0, 0)), row->size());
        panel->openAt(QPoint(place.x() + place.width() - 2, place.y() - 4), place.x());
        sub_ = panel;
        subRow_ = row;
        row->setHighlighted(true);
    }

    std::vector<MenuItem> items_;
    QPointer<MenuPanel> root_;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    std::vector<std::pair<MenuRow*, const MenuItem*>> rows_;
    std::vector<QWidget*> customs_;
    // This QPointer becomes null when the layer closes the submenu elsewhere, which hovered relies
    // on.
    QPointer<MenuPanel> sub_;
    MenuRow* subRow_ = nullptr;
};

// Returns the control's rectangle in its top-level window's coordinates.
QRect rectOf(const QWidget* control) {
    return {control->mapTo(control->window(), QPoint(0, 0)), control->size()};
}

}  // namespace

// For a window of 800 × 600, a menu of 200 × 300 and at = (700, 400): 900 > 796, so x becomes 500
// + 2 - 200 = 302 with a parent item at 500, or 800 - 4 - 200 = 596 without. 700 > 596, so y
// becomes max(4, 296) = 296. The final clamp keeps both coordinates at least 2.
QPoint menuPosition(QPoint at, QSize menu, QSize window, std::optional<int> parentItemLeft) {
    int x = at.x();
    int y = at.y();
    if (x + menu.width() > window.width() - EdgeSpace) {
        x = parentItemLeft ? *parentItemLeft + 2 - menu.width()
                           : window.width() - EdgeSpace - menu.width();
    }
    if (y + menu.height() > window.height() - EdgeSpace) {
        y = std::max(EdgeSpace, window.height() - menu.height() - EdgeSpace);
    }
    return {std::max(x, CornerSpace), std::max(y, CornerSpace)};
}

// Open menus are closed even when items is empty, so an empty list only closes them. pos is mapped
// from `window` into the top-level window.
void showMenuAt(QWidget* window, QPoint pos, std::vector<MenuItem> items) {
    QWidget* top = window->window();
    MenuLayer* layer = MenuLayer::of(top, true);
    layer->closeAll();
    if (items.empty()) return;
    auto* panel = new MenuPanel(top, 0, std::move(items), nullptr);
    layer->push(panel);
    panel->openAt(window == top ? pos : window->mapTo(top, pos));
}

void showMenuBelow(QWidget* control, std::vector<MenuItem> items) {
    const QRect place = rectOf(control);
    showMenuAt(control->window(), QPoint(place.x(), place.y() + place.height()), std::move(items));
}

// The panel is reparented into a new frame with a 5-pixel inset. The layout is activated before
// sizeHint so right alignment uses the current width. For example, an anchor right edge of 400 and
// a frame 230 wide give x = 170.
void showPopupUnder(QWidget* window, const QRect& anchor, QWidget* panel, bool alignRight) {
    QWidget* top = window->window();
    MenuLayer* layer = MenuLayer::of(top, true);
    layer->closeAll();
    auto* frame = new PopupFrame(top, 0);
    auto* layout = new QVBoxLayout(frame);
    const int inset = 1 + PopupSpace;
    layout->setContentsMargins(inset, inset, inset, inset);
    panel->setParent(frame);
    layout->addWidget(panel);
    panel->show();
    layer->push(frame);
    layout->activate();
    QRect place = anchor;
    if (window != top) place.moveTopLeft(window->mapTo(top, anchor.topLeft()));
    const int x = alignRight ? place.x() + place.width() - frame->sizeHint().width() : place.x();
    frame->openAt(QPoint(x, place.y() + place.height()));
}

void showPopupBelow(QWidget* control, QWidget* panel) {
    showPopupUnder(control->window(), rectOf(control), panel, false);
}

void showPopupBelowRight(QWidget* control, QWidget* panel) {
    showPopupUnder(control->window(), rectOf(control), panel, true);
}

// Does nothing when the window has no menu layer.
void closeMenus(QWidget* window) {
    if (MenuLayer* layer = MenuLayer::of(window, false)) layer->closeAll();
}

bool menusOpen(const QWidget* window) {
    const MenuLayer* layer = MenuLayer::of(window, false);
    return layer != nullptr && !layer->empty();
}

// Returns the open frames in the order the layer lists them.
std::vector<QWidget*> openMenus(const QWidget* window) {
    std::vector<QWidget*> menus;
    if (const MenuLayer* layer = MenuLayer::of(window, false)) {
        for (PopupFrame* frame : layer->frames()) menus.push_back(frame);
    }
    return menus;
}

}  // namespace cellora
