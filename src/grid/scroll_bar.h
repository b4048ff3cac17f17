#pragma once
// The scrollbar of one axis of a grid: a track with a rounded thumb, 17 pixels across. Dragging
// the thumb scrolls in proportion; a press on the track pages by 0.9 of the pane towards the
// press. `GridScrollBar` draws into and reads the pointer of any rectangle, so the grid widget
// keeps its bars inside itself; `ScrollBarWidget` is one bar as a widget of its own, for a bar
// that lives elsewhere in the window (the horizontal one sits in the sheet bar).

#include <QRectF>
#include <QWidget>
#include <optional>

namespace cellora {

class Grid;

class GridScrollBar {
  public:
    static constexpr int Size = 17;

    GridScrollBar(Grid& grid, bool vertical) : grid_(grid), vertical_(vertical) {}

    QRectF thumb(const QRectF& bar) const;
    void paint(QPainter& painter, const QRectF& bar) const;
    // True when the press landed on the bar (and was taken).
    bool press(const QRectF& bar, QPointF pos);
    // True while a thumb drag is in progress (the move was taken).
    bool drag(QPointF pos);
    // True when a drag ended.
    bool release();
    bool dragging() const noexcept { return drag_.has_value(); }
    // True when the hover state changed.
    bool hover(const QRectF& bar, QPointF pos);
    bool leave();

  private:
    struct ThumbDrag {
        double start = 0;   // pointer position along the bar at the press
        double offset = 0;  // scroll offset at the press
        double extent = 0, view = 0, travel = 1;
    };
    Grid& grid_;
    bool vertical_;
    std::optional<ThumbDrag> drag_;
    bool hovered_ = false;
};

class ScrollBarWidget : public QWidget {
    Q_OBJECT
  public:
    ScrollBarWidget(Grid& grid, bool vertical, QWidget* parent = nullptr);
    GridScrollBar& bar() noexcept { return bar_; }
    QRectF thumb() const { return bar_.thumb(rect()); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    GridScrollBar bar_;
};

}  // namespace cellora
