#pragma once
// The view of one sheet: geometry, selection, scrolling and zoom, and the drawing caches.
//
// Every position is in pixels relative to the top-left corner of the grid area, at the current
// zoom. The sheet keeps sizes and scroll offsets unzoomed; the grid multiplies them by the zoom.
// Every query is a few AxisSizes lookups, so neither painting nor hit testing walks the sheet.
// The grid knows no widget: GridWidget wires the callbacks below to Qt.

#include <QRectF>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/address.h"
#include "grid/grid_theme.h"

class QPainter;

namespace cellora {

class Workbook;
class Sheet;
class CfEngine;
class GridText;
class GridPainter;
struct CellRecord;
struct CellTextLayout;

// One visible column or row: its index, position and size at the current zoom.
struct AxisItem {
    int32_t i = 0;
    double p = 0;
    double s = 0;
};

// The visible columns (or rows), frozen ones apart from the scrolling ones.
struct AxisList {
    std::vector<AxisItem> frozen;
    std::vector<AxisItem> scroll;
};

// One scrollbar in unzoomed pixels (extent, view) and bar pixels (track, thumb, pos).
struct ScrollbarState {
    double extent = 0;  // the scrollable length
    double view = 0;    // the pane's length
    double track = 0;   // the bar's inner length minus 2
    double thumb = 0;
    double pos = 0;  // the thumb's offset along the track; it is drawn 1 pixel further
};

// A reference of the formula being edited, outlined in its colour.
struct ReferenceHighlight {
    std::optional<std::u16string> sheet;  // absent: the sheet shown
    Rect rect;
    QColor color;
};

// A pending copy or cut, outlined with a dashed marquee while its sheet is shown.
struct ClipboardMark {
    int32_t sheetId = 0;
    Rect rect;
};

// The rectangle of a fill or move gesture in progress.
struct DragPreview {
    Rect rect;
    bool move = false;
};

// Where a point of the grid area falls: the corner, a heading (maybe on a border that resizes),
// or a cell (maybe on the fill handle, the selection's border or a filter button).
enum class HitZone : uint8_t { Corner, ColHeader, RowHeader, Cell };

struct HitResult {
    HitZone zone = HitZone::Cell;
    int32_t r = 0;
    int32_t c = 0;
    // The column (or row) whose right (or bottom) border is grabbed.
    std::optional<int32_t> resize;
    bool onHandle = false;
    bool onBorder = false;
    std::optional<int32_t> filterCol;
};

enum class MoveDir : uint8_t { None, Up, Down, Left, Right };

class Grid {
  public:
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 4;
    static constexpr std::size_t MergeMapBudget = 300000;

    Grid();
    ~Grid();
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    // ---- The host --------------------------------------------------------------------------
    // The workbook supplies styles; a conditional-format engine is made for it unless the host
    // shares its own through setCfEngine. Neither is owned.
    void setWorkbook(Workbook* wb);
    void setCfEngine(CfEngine* cf);
    Workbook* workbook() const noexcept { return wb_; }
    Sheet* sheet() const noexcept { return sheet_; }
    CfEngine* cfEngine() const noexcept { return cf_; }

    // Told after every selection change, and after zoom, resize and sheet changes.
    std::function<void()> onSelectionChanged;
    std::function<void()> onViewChanged;
    // Asks for one repaint at the next display frame; requests before it merge into one.
    std::function<void()> onInvalidate;
    // The pending copy or cut, read while painting.
    std::function<std::optional<ClipboardMark>()> clipboardRect;

    // View settings of the window, read while painting.
    bool headings() const noexcept { return headings_; }
    bool gridlines() const noexcept { return gridlines_; }
    bool showFormulas() const noexcept { return showFormulas_; }
    void setHeadings(bool on);
    void setGridlines(bool on);
    void setShowFormulas(bool on);

    // ---- Geometry ----------------------------------------------------------------------------
    double zoom() const noexcept { return zoom_; }
    int W() const noexcept { return w_; }
    int H() const noexcept { return h_; }
    double dpr() const noexcept { return dpr_; }
    // The zoom clamped to 0.5..2: headings grow and shrink less than cells.
    double headingScale() const noexcept;
    double hw() const;
    double hh() const;
    int32_t fc() const noexcept;
    int32_t fr() const noexcept;
    double fW() const;
    double fH() const;
    double colX(int32_t c) const;
    double rowY(int32_t r) const;
    double colW(int32_t c) const;
    double rowH(int32_t r) const;
    int32_t colAt(double x) const;
    int32_t rowAt(double y) const;
    QRectF cellRect(int32_t r, int32_t c) const;
    QRectF rectPx(const Rect& rect) const;
    std::optional<Rect> mergeAt(int32_t r, int32_t c) const;
    Rect expandForMerges(const Rect& rect) const;
    double viewW() const;
    double viewH() const;
    double maxScrollX() const;
    double maxScrollY() const;
    AxisList listCols() const;
    AxisList listRows() const;
    int32_t visibleRowCount() const;
    int32_t visibleColCount() const;
    // v on the centre of a device pixel, where a 1-device-pixel line is sharp.
    double px(double v) const noexcept;

    // ---- Selection ---------------------------------------------------------------------------
    const Rect& range() const noexcept { return ranges_.back(); }
    const std::vector<Rect>& selectionRects() const noexcept { return ranges_; }
    CellAddress active() const noexcept { return active_; }
    CellAddress anchor() const noexcept { return anchor_; }
    CellAddress focus() const noexcept { return focus_; }
    void select(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool extend = false);
    void select(int32_t r, int32_t c, bool extend = false) { select(r, c, r, c, extend); }
    void selectRect(const Rect& rect);
    void selectCols(int32_t c1, int32_t c2);
    void selectRows(int32_t r1, int32_t r2);
    void selectAll();
    void saveSel();
    void setSheet(Sheet* sheet);

    // ---- Keyboard moves ----------------------------------------------------------------------
    // The neighbouring cell in a direction, stepping out of merges and over hidden rows/columns.
    CellAddress step(int32_t r, int32_t c, int32_t dr, int32_t dc) const;
    // An arrow key: the active cell (or with extend the focus) moves one step; scrolled into view.
    void moveBy(int32_t dr, int32_t dc, bool extend);
    // Page Down (+1) or Page Up (-1); sideways for Alt+Page Down and Alt+Page Up.
    void page(int direction, bool extend, bool sideways);
    // A cell with a value or a formula; formatting alone leaves a cell empty.
    bool filled(int32_t r, int32_t c) const;
    // The data edge in a direction (Ctrl with an arrow key).
    CellAddress jump(int32_t r, int32_t c, int32_t dr, int32_t dc) const;
    // Ctrl with an arrow key: the active cell (or with extend the focus) jumps to the data edge.
    void jumpBy(int32_t dr, int32_t dc, bool extend);
    // After Enter, Tab or a commit: the active cell moves inside a selected block, wrapping at
    // its edges, or one step out of a single cell.
    void moveInSelection(MoveDir dir);
    // Home (column A of the row), Ctrl+Home (A1, scrolled to the top-left), Ctrl+End (the last
    // used cell).
    void home(bool extend);
    void ctrlHome(bool extend);
    void ctrlEnd(bool extend);
    // Ctrl+A: the block of data around the active cell, then the whole sheet.
    void selectCurrentRegion();

    // ---- Several rectangles and drags -------------------------------------------------------
    // Ctrl with a press: `rect` joins the selection as its last rectangle; `active` becomes the
    // active cell, the anchor and the focus.
    void addRange(const Rect& rect, CellAddress active);
    // During a Ctrl drag: the last rectangle becomes `rect`, the focus (r, c).
    void setLastRange(const Rect& rect, CellAddress focus);
    // Whole columns (rows) from the anchor's to `c` (`r`), the active cell staying in its row
    // (column) at the anchor's.
    void selectColSpan(int32_t anchorCol, int32_t c);
    void selectRowSpan(int32_t anchorRow, int32_t r);
    // The active cell moves inside the current range, which stays.
    void setActiveInRange(CellAddress at);

    // ---- Pointer -----------------------------------------------------------------------------
    // The zone under (x, y) of the grid area. The fill handle and the selection's border count
    // only while no edit is open.
    HitResult hit(double x, double y) const;

    // ---- Sizes -------------------------------------------------------------------------------
    // The columns of every whole-column rectangle of the selection (at most 2001 a rectangle),
    // and the rows of every whole-row rectangle (at most 5001 a rectangle).
    std::vector<int32_t> colsOfSelection() const;
    std::vector<int32_t> rowsOfSelection() const;
    // Sets sizes at once, without undo (while a border is dragged).
    void setColWidths(const std::vector<int32_t>& cols, double width);
    void setRowHeights(const std::vector<int32_t>& rows, double height);
    // The end of a border drag: each column back to its width at the press, then all to `width`
    // in one undoable step ("Column width"); nothing when no size changes.
    void commitColWidths(const std::vector<int32_t>& cols, const std::vector<double>& atPress,
                         double width);
    void commitRowHeights(const std::vector<int32_t>& rows, const std::vector<double>& atPress,
                          double height);
    // Fit sizes to the cells' contents: columns in one step "AutoFit column width", rows in one
    // step "AutoFit row height" (or directly, without undo, after a committed edit).
    void autofitCols(const std::vector<int32_t>& cols);
    void autofitRows(const std::vector<int32_t>& rows, bool undoable = true);
    // What autofit would give one column or row, without applying it.
    double fittedColWidth(int32_t col);
    double fittedRowHeight(int32_t row);

    // ---- View --------------------------------------------------------------------------------
    void setZoom(double z);
    void scrollBy(double dx, double dy);
    void scrollTo(double x, double y);
    void scrollIntoView(int32_t r, int32_t c);
    void clampScroll();
    // The vertical (or horizontal) scrollbar for a bar whose inner length is `length` pixels.
    ScrollbarState scrollbar(bool vertical, double length) const;
    // The grid area changed size: W, H at least 1, the scroll clamped, a repaint and viewChanged.
    void resize(double width, double height, double dpr = 1);
    void invalidate() const;

    // ---- Drawing -----------------------------------------------------------------------------
    const GridTheme& theme() const noexcept { return theme_; }
    void setTheme(const GridTheme& theme);
    // Paints the whole grid area; the painter is set up for W × H window pixels.
    void render(QPainter& painter);
    // Fonts, widths, wrapped lines and formatted values, cached; shared with autofit.
    GridText& text() noexcept { return *text_; }
    // The text of cell (r, c) as the next repaint would draw it: the formatted value, shortened
    // or replaced by "#" when a number does not fit, wrapped, aligned and overflowing. Empty
    // runs when the cell shows nothing.
    CellTextLayout textLayout(int32_t r, int32_t c);
    // The cell whose text the open editor hides, when one is open.
    std::optional<CellAddress> editedCell;
    // The references of a formula being edited, and the gesture being dragged.
    std::vector<ReferenceHighlight> referenceHighlights;
    std::optional<DragPreview> dragPreview;
    // While the editor points at cells the selection outline is left out.
    bool pointMode = false;
    bool editorOpen = false;

    // The AutoFilter button of a column of the sheet's filter, where the painter draws it in its
    // header cell; empty when the column has none or its header cell is not on screen.
    QRectF filterButtonRect(int32_t col) const;
    // The filter column whose button is under the point, if any.
    std::optional<int32_t> filterButtonAt(QPointF pos) const;

    // Brings the merge map up to date with the sheet's merges (cheap when they are unchanged).
    void refreshMerges() const;
    // mergeAt without the freshness check, for loops that refreshed once before.
    const Rect* mergeAtFresh(int32_t r, int32_t c) const;

  private:
    friend class GridPainter;
    void selectionDone();
    void setScroll(double x, double y);

    Workbook* wb_ = nullptr;
    Sheet* sheet_ = nullptr;
    CfEngine* cf_ = nullptr;
    std::unique_ptr<CfEngine> ownCf_;
    bool headings_ = true;
    bool gridlines_ = true;
    bool showFormulas_ = false;

    double zoom_ = 1;
    int w_ = 1;
    int h_ = 1;
    double dpr_ = 1;

    std::vector<Rect> ranges_{Rect{}};
    CellAddress active_, anchor_, focus_;

    struct HwKey {
        int32_t sheetId = -1;
        double scrollY = -1;
        double zoom = 0;
        int h = 0;
        int32_t freezeRows = -1;
        bool operator==(const HwKey&) const = default;
    };
    mutable HwKey hwKey_;
    mutable double hwValue_ = 0;

    // The merges the map was built from (the stamp) and, per covered cell, its merge's position.
    mutable int32_t mergeSheet_ = -1;
    mutable std::vector<Rect> mergeStamp_;
    mutable bool mergeStampValid_ = false;
    mutable std::unordered_map<CellKey, uint32_t> mergeMap_;

    GridTheme theme_;
    std::unique_ptr<GridText> text_;
    std::unique_ptr<GridPainter> painter_;
};

}  // namespace cellora
