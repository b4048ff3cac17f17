// The grid's side of editing: opening an edit on the active cell, handing the text to the
// program, closing, and the references pointed at while a formula is typed.

#include <QFontDatabase>

#include "core/sheet.h"
#include "core/workbook.h"
#include "grid/grid_services.h"
#include "grid/grid_widget.h"

namespace cellora {

// Opens, commits, cancels and closes the in-cell editor, and keeps the grid's edit state
// (editedCell, editorOpen, pointMode, referenceHighlights) in step with it. beginEdit picks the
// cell and the starting text. Editor changes come back through editChanged into the highlights.
// commitEdit and cancelEdit both end in closeEditor, which resets that same state. While a formula
// can take a reference, pointAt turns a cell or span into a reference that the editor inserts, and
// each path invalidates the grid so it repaints.
QFont GridWidget::fallbackEditorFont(int32_t, int32_t) {
    QFont font;
    font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito"),
                      QStringLiteral("Segoe UI"), QStringLiteral("Arial"),
                      QStringLiteral("sans-serif")});
    // 11 points at 4/3 pixels per point, scaled by zoom and never below 1 pixel; at zoom 1.5 that
    // is 11 × 4/3 × 1.5 = 22 pixels.
    font.setPixelSize(std::max(1, int(std::lround(11 * 4.0 / 3.0 * grid_->zoom()))));
    return font;
}

void GridWidget::beginEdit(EditMode mode, std::optional<QString> text, bool inBar) {
    Grid& g = *grid_;
    // A second begin while an edit is open, or with no sheet, is ignored, so the running edit's
    // text is never replaced.
    if (editing() || !g.sheet()) return;
    CellAddress at = g.active();
    // Inside a merge the editor opens on the merge's top-left cell, so the commit goes to that
    // address.
    if (const auto m = g.mergeAt(at.r, at.c)) at = {m->r1, m->c1};
    g.scrollIntoView(at.r, at.c);
    const QFont font =
        services_ ? services_->editorFont(at.r, at.c) : fallbackEditorFont(at.r, at.c);
    // Explicit text wins (a typed character, or an empty string from Backspace); otherwise the
    // services supply the cell's text, and with no services the edit starts empty.
    const QString start = text ? *text : services_ ? services_->editorText(at.r, at.c) : QString();
    g.editedCell = at;
    g.editorOpen = true;
    // Pointing state from an earlier edit must not seed arrow pointing in this one.
    pointCursor_.reset();
    pointAnchor_.reset();
    editor_->start(at.r, at.c, start, mode, font, g.zoom(), true, inBar);
    if (services_) services_->editStateChanged();
    g.invalidate();
}

bool GridWidget::commitEdit(MoveDir dir) {
    // With no edit open there is nothing to commit, and that counts as success so callers carry
    // on.
    if (!editing()) return true;
    if (services_) {
        // A returned problem shows the message and returns false while the editor stays open with
        // its text; callers such as a mouse press stop there.
        if (const auto problem =
                services_->commitCell(editor_->r(), editor_->c(), editor_->text())) {
            services_->message(*problem);
            return false;
        }
    }
    closeEditor();
    setFocus(Qt::OtherFocusReason);
    // MoveDir::None leaves the selection in place but still notifies selection listeners.
    if (dir == MoveDir::None) {
        if (grid_->onSelectionChanged) grid_->onSelectionChanged();
    } else {
        grid_->moveInSelection(dir);
    }
    grid_->invalidate();
    return true;
}

void GridWidget::cancelEdit() {
    if (!editing()) return;
    closeEditor();
    setFocus(Qt::OtherFocusReason);
    grid_->invalidate();
    if (grid_->onSelectionChanged) grid_->onSelectionChanged();
}

void GridWidget::closeEditor() {
    Grid& g = *grid_;
    editor_->stop();
    g.editedCell.reset();
    g.editorOpen = false;
    g.pointMode = false;
    g.referenceHighlights.clear();
    pointCursor_.reset();
    pointAnchor_.reset();
    if (services_) services_->editStateChanged();
}

void GridWidget::editChanged() {
    Grid& g = *grid_;
    // Highlights are rebuilt from scratch on every change, so references that were deleted from
    // the text disappear.
    g.referenceHighlights.clear();
    for (const ColouredRef& ref : editor_->references())
        g.referenceHighlights.push_back({ref.sheet, ref.rect, ref.color});
    g.pointMode = editor_->mode() == EditMode::Point;
    g.invalidate();
    if (services_) services_->editStateChanged();
}

std::optional<EditorAnchor> GridWidget::editorAnchor() const {
    if (!editing()) return std::nullopt;
    const Grid& g = *grid_;
    const QRectF cell = g.cellRect(editor_->r(), editor_->c());
    EditorAnchor out;
    out.cell = cell;
    // The editor may grow right and down to two pixels short of the grid's edges, but never below
    // the cell's own size.
    out.maxW = std::max(cell.width(), g.W() - cell.x() - 2);
    out.maxH = std::max(cell.height(), g.H() - cell.y() - 2);
    return out;
}

void GridWidget::pointAt(int32_t r1, int32_t c1, bool drag, std::optional<CellAddress> to) {
    if (!editing()) return;
    // A drag extends the reference only while the editor reports a span in progress; otherwise it
    // does nothing.
    if (drag && !editor_->pointSpan()) return;
    const CellAddress end = to.value_or(CellAddress{r1, c1});
    // The rectangle from the anchor to the end cell goes through expandForMerges before it becomes
    // the reference the editor inserts.
    const Rect rect = grid_->expandForMerges(makeRect(r1, c1, end.r, end.c));
    editor_->pointTo(pointedReference(rect));
    grid_->invalidate();
}

}  // namespace cellora
