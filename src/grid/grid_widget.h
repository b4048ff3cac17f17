#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>

#include "grid/scroll_bar.h"

namespace cellora {
class Workbook;
class Sheet;
class Grid;  // geometry, selection, scroll and zoom state (src/grid/grid.h)
class GridServices;

// The view of one sheet: the cell area with its headings, a vertical scrollbar at the right and a
// horizontal scrollbar along the bottom (17 px each), unless the horizontal one has been taken
// out to live elsewhere in the window. Keyboard focus, wheel, arrows and Page Up/Down scroll and
// move the active cell.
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
    // The program around the grid; null (the default) for a grid on its own.
    void setServices(GridServices* services);
    GridServices* services() const noexcept { return services_; }
    // Hands the horizontal scrollbar out as a widget of its own, for the caller to place; the
    // grid area then runs to the widget's bottom. The bar repaints with the grid.
    ScrollBarWidget* takeHorizontalBar();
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
    // The secondary button: select what was pressed unless it is selected, then ask for its menu.
    void contextPress(QMouseEvent* event);
    void resizeGrid();
    void repaint();

    std::unique_ptr<Grid> grid_;
    GridServices* services_ = nullptr;
    GridScrollBar vbar_;
    GridScrollBar hbar_;
    QPointer<ScrollBarWidget> hbarWidget_;
    bool ownHorizontalBar_ = true;
};
}  // namespace cellora
