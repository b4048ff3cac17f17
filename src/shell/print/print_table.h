#pragma once
// The print table: the active sheet as it goes on paper, built once when printing starts so
// that later edits do not change what prints. At most 201 columns and 20,000 rows, and about
// 300,000 cells; hidden rows and columns are left out; merged areas span; sizes are the
// sheet's own pixels (1/96 inch).

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace cellora {

class Workbook;
class Sheet;

inline constexpr int32_t PrintMaxCols = 201;
inline constexpr int32_t PrintMaxRows = 20000;
inline constexpr int64_t PrintMaxCells = 300000;
// The row numbers' column when headings print.
inline constexpr double PrintHeadingWidth = 34;

struct PrintEdge {
    double width = 1;  // 3 for thick, 2 for medium, 1 otherwise
    Qt::PenStyle style = Qt::SolidLine;
    bool doubled = false;
    QColor color;
};

struct PrintCell {
    int row = 0;  // positions in the table's rows and columns
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    QString text;
    QFont font;
    QColor color;
    std::optional<QColor> fill;
    Qt::Alignment align;
    bool wrap = false;
    std::optional<PrintEdge> left, right, top, bottom;
};

struct PrintTable {
    std::vector<int32_t> rows;  // the sheet's rows, in order
    std::vector<double> heights;
    std::vector<int32_t> cols;
    std::vector<double> widths;
    // Headings (letters and numbers on #eee) and a 1-pixel #999 grid around every cell.
    bool gridlines = false;
    std::vector<PrintCell> cells;  // only cells with something to draw, row by row
};

struct PrintPlan {
    std::optional<PrintTable> table;  // nothing when the sheet has nothing to print
    // The number of rows printed when rows were left out.
    std::optional<int64_t> cutRows;
};

PrintPlan buildPrintTable(const Workbook& wb, const Sheet& sheet, bool gridlines);

}  // namespace cellora
