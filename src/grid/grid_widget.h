#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/address.h"
#include "grid/cell_editor.h"
#include "grid/grid.h"
#include "grid/scroll_bar.h"

class QTimer;

namespace cellora {
class Workbook;
class Sheet;
class GridServices;

// The view of one sheet: the cell area with its headings, a vertical scrollbar at the right and a
// horizontal scrollbar along the bottom (17 px each), unless the horizontal one has been taken
// out to live elsewhere in the window. It holds the cell editor, handles the keys the program
// passes on (grid_keys.cpp) and the pointer (grid_mouse.cpp), and opens, commits and cancels
// edits (grid_edit.cpp); what the data becomes is the program's, through GridServices.
class GridWidget : public QWidget {
    Q_OBJECT
  public:
    static constexpr int BarSize = 17;
    // Automatic scrolling while a drag nears an edge.
    static constexpr int AutoScrollMs = 40;

    explicit GridWidget(QWidget* parent = nullptr);
    ~GridWidget() override;
    // Shows `sheet` of `wb`. Neither is owned; the caller keeps them alive while shown, and calls
    // setWorkbook(nullptr, nullptr) before destroying them. An open edit is cancelled.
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
    void setTheme(const GridTheme& theme);

    // ---- Editing (grid_edit.cpp) -------------------------------------------------------------
    CellEditor& editor() const noexcept { return *editor_; }
    bool editing() const noexcept { return editor_->active(); }
    // Opens an edit on the active cell (the top-left cell of its merge) with `text`, or the
    // cell's own edit text; nothing when one is open. `inBar`: the user is in the formula bar.
    void beginEdit(EditMode mode, std::optional<QString> text = std::nullopt, bool inBar = false);
    // Hands the text to the program; on success closes the edit and moves the active cell in
    // `dir` within the selection. False, with the edit still open, when the text was refused.
    bool commitEdit(MoveDir dir);
    void cancelEdit();
    // Points the reference of the rectangle spanned by two cells; during a drag only once a
    // reference has been pointed.
    void pointAt(int32_t r1, int32_t c1, bool drag, std::optional<CellAddress> to = std::nullopt);

    // ---- Keys (grid_keys.cpp) ----------------------------------------------------------------
    // A key the program did not take; true when the grid handled it.
    bool handleKey(QKeyEvent* event);
    bool handleEditKey(QKeyEvent* event);

    // ---- Pointer (grid_mouse.cpp) ------------------------------------------------------------
    enum class DragKind : uint8_t { Select, Col, Row, ColResize, RowResize, Fill, Move, Point };
    std::optional<DragKind> dragKind() const;
    // A drag's pointer went away without a release (another window took the mouse): the drag
    // ends as a release would, a resize in one undoable step.
    void pointerLost();
    // One tick of automatic scrolling, with the pointer where it was last seen.
    void autoScrollTick();
    bool autoScrolling() const;
    // Double-click on the fill handle: fills down as far as the column beside has data.
    void fillDownByDoubleClick();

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
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    struct Drag {
        DragKind kind = DragKind::Select;
        CellAddress anchor;
        bool ctrl = false;
        // Resizes: the lines that resize together, their sizes and the pointer at the press.
        std::vector<int32_t> lines;
        std::vector<double> sizesAtPress;
        double pressPos = 0;
        double sizeAtPress = 0;
        double size = 0;  // the size the drag has reached
        // Fill and move: the selection at the press, and the cell pressed.
        Rect src;
        CellAddress grab;
    };

    void drawScrollbars(QPainter& p);
    // The secondary button: select what was pressed unless it is selected, then ask for its menu.
    void contextPress(QMouseEvent* event);
    void resizeGrid();
    void repaint();
    // Over a wallpaper the grid is drawn into a layer of its own (it clears to transparent as it
    // draws), kept until the grid changes: the wallpaper's frames beneath only lay it again.
    void repaintLayer();

    // Editing.
    void closeEditor();
    void editChanged();
    std::optional<EditorAnchor> editorAnchor() const;
    void pointWithArrow(int32_t dr, int32_t dc, bool shift);
    QFont fallbackEditorFont(int32_t r, int32_t c);

    // Pointer.
    void pressPrimary(QMouseEvent* event);
    void pressHeading(const HitResult& hit, Qt::KeyboardModifiers mods);
    void startDrag(Drag drag);
    void dragTo(QPointF pos);
    void endDrag(bool ctrlAtRelease);
    void updateCursor(QPointF pos);
    std::vector<int32_t> linesResizingWith(bool columns, int32_t line) const;

    std::unique_ptr<Grid> grid_;
    GridServices* services_ = nullptr;
    GridScrollBar vbar_;
    GridScrollBar hbar_;
    QPointer<ScrollBarWidget> hbarWidget_;
    bool ownHorizontalBar_ = true;

    std::unique_ptr<CellEditor> editor_;
    // Keyboard pointing: the cell last reached and the fixed corner of a pointed range.
    std::optional<CellAddress> pointCursor_;
    std::optional<CellAddress> pointAnchor_;

    std::optional<Drag> drag_;
    QPointF mouse_;
    QTimer* autoScroll_ = nullptr;
    QImage layer_;
    bool layerDirty_ = true;
};
}  // namespace cellora
