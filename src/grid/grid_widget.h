#pragma once
#include <QWidget>
#include <memory>

namespace cellora {
class Workbook;
class Sheet;
class Grid;  // geometry, selection, scroll and zoom state (src/grid/grid.h)

// The view of one sheet: the cell area with its headings, a vertical scrollbar at the right and a
// horizontal scrollbar along the bottom (17 px each). Keyboard focus, wheel, arrows and Page
// Up/Down scroll and move the active cell.
class GridWidget : public QWidget {
    Q_OBJECT
  public:
    static constexpr int BarSize = 17;

    explicit GridWidget(QWidget* parent = nullptr);
    ~GridWidget() override;
    // Shows `sheet` of `wb`. Neither is owned; the caller keeps them alive while shown, and calls
    // setWorkbook(nullptr, nullptr) before destroying them.
    void setWorkbook(Workbook* wb, Sheet* sheet);
    Grid& grid();
    // The bars' rectangles in widget coordinates, and the thumbs inside them.
    QRectF verticalBar() const;
    QRectF horizontalBar() const;
    QRectF verticalThumb() const;
    QRectF horizontalThumb() const;
  signals:
    void selectionChanged();
    void viewChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void drawScrollbars(QPainter& p);
    bool pressScrollbar(bool vertical, const QPointF& pos);

    struct ThumbDrag {
        bool vertical = true;
        double start = 0;   // pointer position along the bar at the press
        double offset = 0;  // scroll offset at the press
        double extent = 0, view = 0, travel = 1;
    };
    std::unique_ptr<Grid> grid_;
    std::unique_ptr<ThumbDrag> drag_;
    int hoverThumb_ = 0;  // 1 vertical, 2 horizontal
};
}  // namespace cellora
