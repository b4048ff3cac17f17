#pragma once
// The sheet tab strip: one tab per sheet in workbook order, the active one drawn in the sheet
// colour, bold, in the accent with a 2-pixel accent line at its bottom; a sheet's tab colour as
// a 3-pixel bar along its tab's bottom edge. The strip scrolls sideways; it reports what the user
// does (activate, rename, menu, drag to another place) and changes nothing itself.
//
// A tab dragged onto another carries its index under the type "text/cellora-tab"; drops are
// taken only from this strip and only when the index names a tab, so nothing dragged in from
// another window or program can move a sheet.

#include <QLineEdit>
#include <QMimeData>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace cellora {

inline constexpr char TabMimeType[] = "text/cellora-tab";

struct TabInfo {
    QString name;
    std::optional<QColor> color;
};

class SheetTabs : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Height = 24;

    explicit SheetTabs(QWidget* parent = nullptr);

    void setTabs(std::vector<TabInfo> tabs, int active);
    const std::vector<TabInfo>& tabs() const noexcept { return tabs_; }
    int active() const noexcept { return active_; }
    // The tab's rectangle in the strip's coordinates (scrolled), or an empty one.
    QRect tabRect(int index) const;
    int tabAt(QPoint pos) const;
    void scrollBy(int dx);
    int scrollOffset() const noexcept { return scroll_; }
    void ensureVisible(int index);
    // The width all tabs need.
    int contentWidth() const;

    // Puts a one-line field over the tab holding its name, focused with the text selected.
    // Enter or losing the focus finishes with saving (`finish(text)`), Escape without
    // (`finish(nothing)`); it finishes once.
    void startRename(int index, std::function<void(std::optional<QString>)> finish);
    QLineEdit* renameField() const noexcept { return rename_; }

  signals:
    void activateRequested(int index);
    void renameRequested(int index);
    void menuRequested(int index, QPoint globalPos);
    void moveRequested(int from, int to);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    std::optional<int> draggedIndex(const QMimeData* mime, QObject* source) const;
    int tabWidth(int index) const;
    void clampScroll();
    void endRename(bool save);

    std::vector<TabInfo> tabs_;
    std::vector<int> lefts_;  // unscrolled left edge of each tab, and the end after the last
    int active_ = 0;
    int scroll_ = 0;
    std::optional<int> pressed_;
    QPoint pressPos_;
    int dropTarget_ = -1;
    QLineEdit* rename_ = nullptr;
    std::function<void(std::optional<QString>)> renameFinish_;
};

}  // namespace cellora
