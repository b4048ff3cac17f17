/*
 * Draws and handles the sheet tab strip. setTabs stores the tabs and rebuilds lefts_, the running
 * left edges measured in the bold font. tabRect, tabAt and contentWidth all read lefts_ shifted by
 * scroll_, which clampScroll keeps between zero and the overflow width. Clicks, double clicks,
 * drags, the wheel and the rename field only scroll, repaint, emit signals or call the finish
 * callback; tabs_ itself changes only through setTabs.
 */
#include "shell/sheet_tabs.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

constexpr int TabPadding = 14;
constexpr int MinTabWidth = 56;

// The rename field: Enter and losing the focus finish with saving, Escape without.
class RenameField : public QLineEdit {
  public:
    // done receives true to save and false to discard.
    RenameField(QWidget* parent, std::function<void(bool)> done)
        : QLineEdit(parent), done_(std::move(done)) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            done_(true);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            done_(false);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    // Losing the focus finishes with saving. endRename clears rename_ first, so any later call
    // does nothing.
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        done_(true);
    }

  private:
    std::function<void(bool)> done_;
};

}  // namespace

SheetTabs::SheetTabs(QWidget* parent) : QWidget(parent) {
    setFixedHeight(Height);
    setAcceptDrops(true);
    setMouseTracking(true);
    setFont(uiFont(12));
}

int SheetTabs::tabWidth(int index) const {
    QFont bold = font();
    bold.setBold(true);
    // Widths are measured in bold because the active tab is drawn bold, so every tab fits either
    // weight. A 20-pixel name gives max(56, 20+28) = 56.
    const int text = QFontMetrics(bold).horizontalAdvance(tabs_[std::size_t(index)].name);
    return std::max(MinTabWidth, text + 2 * TabPadding);
}

void SheetTabs::setTabs(std::vector<TabInfo> tabs, int active) {
    tabs_ = std::move(tabs);
    // The active index is clamped into range; with no tabs it becomes 0.
    active_ = std::clamp(active, 0, std::max(0, int(tabs_.size()) - 1));
    // lefts_ ends up with one entry more than there are tabs. Widths 60 and 80 give {0, 60, 140},
    // and contentWidth is 140.
    lefts_.assign(1, 0);
    for (int i = 0; i < int(tabs_.size()); ++i) lefts_.push_back(lefts_.back() + tabWidth(i));
    clampScroll();
    // After a change of tabs, the active tab is scrolled into view.
    ensureVisible(active_);
    update();
}

int SheetTabs::contentWidth() const {
    return lefts_.empty() ? 0 : lefts_.back();
}

QRect SheetTabs::tabRect(int index) const {
    if (index < 0 || index >= int(tabs_.size())) return {};
    // Subtracting scroll_ turns the unscrolled left edge into widget coordinates, so a tab
    // scrolled off to the left gets a negative x.
    return QRect(lefts_[std::size_t(index)] - scroll_, 0,
                 lefts_[std::size_t(index) + 1] - lefts_[std::size_t(index)], Height);
}

int SheetTabs::tabAt(QPoint pos) const {
    if (pos.y() < 0 || pos.y() >= Height) return -1;
    // The point is shifted back to unscrolled coordinates and found by a linear scan over the
    // edges.
    const int x = pos.x() + scroll_;
    for (int i = 0; i < int(tabs_.size()); ++i) {
        if (x >= lefts_[std::size_t(i)] && x < lefts_[std::size_t(i) + 1]) return i;
    }
    return -1;
}

void SheetTabs::clampScroll() {
    // With content 300 and width 200, scroll_ may range over 0..100. When the content fits, the
    // only allowed value is 0.
    scroll_ = std::clamp(scroll_, 0, std::max(0, contentWidth() - width()));
}

void SheetTabs::scrollBy(int dx) {
    scroll_ += dx;
    clampScroll();
    // The open rename field follows the active tab as the strip scrolls. With no tabs, tabRect(0)
    // is empty.
    if (rename_) rename_->setGeometry(tabRect(tabs_.empty() ? 0 : active_).adjusted(2, 2, -2, -2));
    update();
}

void SheetTabs::ensureVisible(int index) {
    const QRect r = tabRect(index);
    if (r.isEmpty()) return;
    // The strip scrolls just far enough. A tab at left -30 lowers scroll_ by 30; a tab whose right
    // is 250 in a 200-wide strip raises it by 51.
    if (r.left() < 0) {
        scroll_ += r.left();
    } else if (r.right() >= width()) {
        scroll_ += r.right() - width() + 1;
    }
    clampScroll();
}

void SheetTabs::resizeEvent(QResizeEvent*) {
    clampScroll();
    ensureVisible(active_);
}

void SheetTabs::changeEvent(QEvent* event) {
    // Tabs are as wide as their names in this font: a new face (a new look) measures again.
    if (event->type() == QEvent::FontChange) setTabs(std::move(tabs_), active_);
    QWidget::changeEvent(event);
}

void SheetTabs::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.fillRect(rect(), ui.chrome);
    QFont bold = font();
    bold.setBold(true);
    for (int i = 0; i < int(tabs_.size()); ++i) {
        const QRect r = tabRect(i);
        // Tabs lying wholly outside the widget are skipped.
        if (r.right() < 0 || r.left() > width()) continue;
        const TabInfo& tab = tabs_[std::size_t(i)];
        const bool active = i == active_;
        if (active) p.fillRect(r, ui.sheet);
        p.setPen(ui.softBorder);
        p.drawLine(r.right(), r.top() + 4, r.right(), r.bottom() - 4);
        p.setFont(active ? bold : font());
        p.setPen(active ? ui.accentText : ui.text);
        // The active tab's name is left undrawn while the rename field covers it.
        if (!(rename_ && active)) {
            p.drawText(
                r.adjusted(TabPadding, 0, -TabPadding, 0), Qt::AlignCenter,
                p.fontMetrics().elidedText(tab.name, Qt::ElideRight, r.width() - 2 * TabPadding));
        }
        // The tab colour is a 3-pixel bar at the bottom. The active tab's 2-pixel accent line is
        // drawn after it, over its lower part.
        if (tab.color)
            p.fillRect(QRect(r.left() + 1, r.bottom() - 2, r.width() - 2, 3), *tab.color);
        if (active) p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), ui.accent);
        // The drop target gets a 3-pixel accent bar along its left edge.
        if (i == dropTarget_) p.fillRect(QRect(r.left(), r.top(), 3, r.height()), ui.accent);
    }
}

void SheetTabs::mousePressEvent(QMouseEvent* event) {
    const int index = tabAt(event->position().toPoint());
    if (index < 0) return;
    if (event->button() == Qt::LeftButton) {
        // A left press records the tab and the point, so a later move can turn into a drag.
        // Activation is requested at once.
        pressed_ = index;
        pressPos_ = event->position().toPoint();
        if (index != active_) emit activateRequested(index);
    } else if (event->button() == Qt::RightButton) {
        if (index != active_) emit activateRequested(index);
        // A right click activates the tab first, then asks for the menu at the screen position.
        emit menuRequested(index, event->globalPosition().toPoint());
    }
}

void SheetTabs::mouseMoveEvent(QMouseEvent* event) {
    // A drag starts only from a press that began on a tab while the left button is still held.
    // pressed_ is cleared below, so one press starts at most one drag.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressPos_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    const int index = *pressed_;
    pressed_.reset();
    auto* mime = new QMimeData;
    // The index travels as decimal text and is parsed back in draggedIndex.
    mime->setData(TabMimeType, QByteArray::number(index));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // QDrag::exec runs its own event loop and returns once the drag ends.
    drag->exec(Qt::MoveAction);
}

void SheetTabs::mouseReleaseEvent(QMouseEvent*) {
    pressed_.reset();
}

void SheetTabs::mouseDoubleClickEvent(QMouseEvent* event) {
    const int index = tabAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || index < 0) return;
    if (index != active_) emit activateRequested(index);
    emit renameRequested(index);
}

void SheetTabs::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    // The vertical delta is preferred over the horizontal one. One common notch of 120 scrolls 60
    // pixels, and scrolling down (negative y) moves the strip right.
    scrollBy(-(angle.y() != 0 ? angle.y() : angle.x()) / 2);
    event->accept();
}

std::optional<int> SheetTabs::draggedIndex(const QMimeData* mime, QObject* source) const {
    // Only drags started by this very widget, and only with the tab type, are considered.
    if (source != this || !mime || !mime->hasFormat(TabMimeType)) return std::nullopt;
    bool ok = false;
    const int index = mime->data(TabMimeType).toInt(&ok);
    if (!ok || index < 0 || index >= int(tabs_.size())) return std::nullopt;
    return index;
}

void SheetTabs::dragEnterEvent(QDragEnterEvent* event) {
    if (draggedIndex(event->mimeData(), event->source())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void SheetTabs::dragMoveEvent(QDragMoveEvent* event) {
    const int target =
        draggedIndex(event->mimeData(), event->source()) ? tabAt(event->position().toPoint()) : -1;
    if (target != dropTarget_) {
        dropTarget_ = target;
        update();
    }
    if (target >= 0) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void SheetTabs::dragLeaveEvent(QDragLeaveEvent*) {
    dropTarget_ = -1;
    update();
}

void SheetTabs::dropEvent(QDropEvent* event) {
    dropTarget_ = -1;
    update();
    const std::optional<int> from = draggedIndex(event->mimeData(), event->source());
    const int to = tabAt(event->position().toPoint());
    if (!from || to < 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Dropping a tab onto itself requests nothing.
    if (*from != to) emit moveRequested(*from, to);
}

void SheetTabs::startRename(int index, std::function<void(std::optional<QString>)> finish) {
    if (index < 0 || index >= int(tabs_.size())) return;
    // Any open rename is closed without saving before a new one starts.
    endRename(false);
    ensureVisible(index);
    renameFinish_ = std::move(finish);
    // The field reports back through endRename, with true for Enter or focus loss and false for
    // Escape.
    rename_ = new RenameField(this, [this](bool save) { endRename(save); });
    rename_->setText(tabs_[std::size_t(index)].name);
    rename_->setGeometry(tabRect(index).adjusted(2, 2, -2, -2));
    rename_->show();
    rename_->setFocus(Qt::OtherFocusReason);
    rename_->selectAll();
    update();
}

void SheetTabs::endRename(bool save) {
    if (!rename_) return;
    // Finishing happens once: the field is taken away before anything it triggers can run
    // (a message box moves the focus, which would finish it a second time).
    QLineEdit* field = rename_;
    rename_ = nullptr;
    // The callback is moved out before it runs, so it can start a new rename without overwriting
    // itself.
    auto finish = std::move(renameFinish_);
    renameFinish_ = nullptr;
    const QString text = field->text();
    field->hide();
    // The field is deleted later, not now, because endRename is often reached from inside the
    // field's own key or focus handler.
    field->deleteLater();
    update();
    if (finish) finish(save ? std::optional<QString>(text) : std::nullopt);
}

}  // namespace cellora
