#pragma once
// Painting the grid: panes, gridlines, fills, data bars, borders, cell text, filter buttons,
// overlays, headings and frozen-pane separators, in that order.
//
// A frame touches only the listed (visible) rows and columns and scans the sheet's merge list
// once per pane. Fills and borders come first and text last, so overflowing text lies on top of
// its neighbours' fills and borders. Nothing here evaluates a formula: the conditional-format
// engine answers from statistics it keeps between frames.

#include <QRectF>
#include <optional>
#include <vector>

#include "core/address.h"
#include "grid/grid.h"
#include "grid/grid_text.h"
#include "tools/conditional_format.h"

class QPainter;

namespace cellora {

struct BorderEdge;
struct StyleRecord;

class GridPainter {
  public:
    explicit GridPainter(Grid& grid) : grid_(grid) {}

    void render(QPainter& p);
    // The text of one cell as render would lay it out (see Grid::textLayout).
    CellTextLayout layoutCell(int32_t r, int32_t c);

  private:
    struct Pane {
        QRectF rect;
        const std::vector<AxisItem>* cols;
        const std::vector<AxisItem>* rows;
    };
    // Edges in drawing order: top, bottom, left, right.
    struct BorderJob {
        const BorderEdge* edges[4];
        QRectF rect;
        bool filled;
    };
    struct TextJob {
        int32_t r, c;
        QRectF rect;
        const CellRecord* rec;
        int cf;  // index into cfResults_, or -1
        bool merged;
    };

    void drawPane(QPainter& p, const Pane& pane);
    void drawGridlines(QPainter& p, const Pane& pane);
    void drawCells(QPainter& p, const Pane& pane);
    void drawMerges(QPainter& p, const Pane& pane);
    void drawBorders(QPainter& p);
    void drawBorderEdge(QPainter& p, const BorderEdge& edge, int side, const QRectF& rect,
                        bool filled);
    void drawTexts(QPainter& p);
    void drawTextLayout(QPainter& p, const CellTextLayout& layout);
    void drawFilterButtons(QPainter& p, const Pane& pane);
    void drawOverlays(QPainter& p);
    void drawHeaders(QPainter& p, const AxisList& cols, const AxisList& rows);
    // One strip of column (`columns`) or row headings.
    void drawHeadings(QPainter& p, const std::vector<AxisItem>& items, const QRectF& strip,
                      bool columns);
    void drawHeadingText(QPainter& p, const GridFont& font, const QString& text, const QRectF& box,
                         const QColor& color);

    int evaluateCf(int32_t r, int32_t c);
    void layoutText(const TextJob& job, CellTextLayout& out);
    bool usableNeighbour(int32_t r, int32_t c) const;

    Grid& grid_;
    std::vector<BorderJob> borders_;
    std::vector<TextJob> texts_;
    std::vector<CfResult> cfResults_;
    CellTextLayout layout_;
};

}  // namespace cellora
