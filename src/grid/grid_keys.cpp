// The keys the program passes on to the grid. Without an edit they move and extend the
// selection, open edits and clear cells; during an edit they commit, cancel, break lines, toggle
// the mode and point at cells. Ctrl means Ctrl or Command throughout.

#include <QKeyEvent>

#include "core/sheet.h"
#include "grid/grid_services.h"
#include "grid/grid_widget.h"

namespace cellora {

namespace {

// Maps key presses to grid actions. handleKey serves the grid without an edit; once an edit is
// open every key goes to handleEditKey, which first lets the editor consume it. Arrows in Enter or
// Point mode either point at a cell through pointWithArrow, which keeps pointCursor_ and
// pointAnchor_ between presses, or commit and move. A printable key without Ctrl or Alt opens an
// edit seeded with that character. Keys left unhandled return false so the caller can act on them.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A key that types one visible character (Space included).
bool typesCharacter(const QKeyEvent* event) {
    const QString text = event->text();
    // A character outside the basic plane arrives as a surrogate pair, two UTF-16 units, and still
    // counts as one typed character.
    if (text.size() == 2) return text[0].isHighSurrogate();
    return text.size() == 1 && (text[0].isPrint() || text[0] == u' ');
}

}  // namespace

bool GridWidget::handleKey(QKeyEvent* event) {
    if (editing()) return handleEditKey(event);
    Grid& g = *grid_;
    if (!g.sheet()) return false;
    const int key = event->key();
    // Dropping KeypadModifier lets numpad arrows, Enter and Home behave like the main keys.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int32_t dr = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
            const int32_t dc = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
            // Ctrl+arrow uses jumpBy instead of moveBy; Shift is passed to both.
            if (ctrl) {
                g.jumpBy(dr, dc, shift);
            } else {
                g.moveBy(dr, dc, shift);
            }
            return true;
        }
        case Qt::Key_Tab:
            g.moveInSelection(MoveDir::Right);
            return true;
        case Qt::Key_Backtab:
            g.moveInSelection(MoveDir::Left);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            g.moveInSelection(shift ? MoveDir::Up : MoveDir::Down);
            return true;
        case Qt::Key_Home:
            if (ctrl) {
                g.ctrlHome(shift);
            } else {
                g.home(shift);
            }
            return true;
        case Qt::Key_End:
            // Plain End is left to the caller; only Ctrl+End is handled here.
            if (!ctrl) return false;
            g.ctrlEnd(shift);
            return true;
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            if (ctrl) return false;  // the next or previous sheet: the program's
            g.page(key == Qt::Key_PageDown ? 1 : -1, shift, alt);
            return true;
        case Qt::Key_F2:
            beginEdit(EditMode::Edit);
            return true;
        case Qt::Key_Delete:
            if (services_) services_->clearSelection();
            return true;
        case Qt::Key_Backspace:
            if (ctrl) return false;
            // Backspace clears the selection, then opens an empty edit in Enter mode; the edit
            // opens even without services.
            if (services_) services_->clearSelection();
            beginEdit(EditMode::Enter, QString());
            return true;
        case Qt::Key_Space:
            if (ctrl && shift) {
                g.selectAll();
                return true;
            }
            if (ctrl) {
                g.selectCols(g.range().c1, g.range().c2);
                return true;
            }
            if (shift) {
                g.selectRows(g.range().r1, g.range().r2);
                return true;
            }
            // Plain Space falls through to the typed-character test below and opens an edit
            // starting with a space.
            break;
        case Qt::Key_A:
            if (ctrl && !shift && !alt) {
                g.selectCurrentRegion();
                return true;
            }
            break;
        default:
            break;
    }
    if (!ctrl && !alt && typesCharacter(event)) {
        beginEdit(EditMode::Enter, event->text());
        return true;
    }
    return false;
}

bool GridWidget::handleEditKey(QKeyEvent* event) {
    // The editor sees each key first; anything it consumes skips every rule below.
    if (editor_->handleKey(event)) return true;
    const int key = event->key();
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    if (key == Qt::Key_Escape) {
        cancelEdit();
        return true;
    }
    // Alt+Enter is tested before plain Enter so it breaks the line instead of committing.
    if (isEnter(key) && alt) {
        editor_->insertLineBreak();
        return true;
    }
    if (isEnter(key)) {
        commitEdit(shift ? MoveDir::Up : MoveDir::Down);
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Both Backtab and Shift+Tab commit leftwards; plain Tab commits rightwards.
        commitEdit(key == Qt::Key_Backtab || shift ? MoveDir::Left : MoveDir::Right);
        return true;
    }
    if (key == Qt::Key_F2) {
        // Edit and Enter trade places; Point becomes Edit.
        editor_->setMode(editor_->mode() == EditMode::Edit ? EditMode::Enter : EditMode::Edit);
        return true;
    }
    const bool arrow =
        key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    // In Edit mode, and with Ctrl, arrows are not taken here; they return false and keep any
    // pointing state.
    if (arrow && !ctrl && editor_->mode() != EditMode::Edit) {
        const int32_t dr = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
        const int32_t dc = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        if (editor_->canPoint()) {
            pointWithArrow(dr, dc, shift);
        } else {
            // When the text cannot take a reference, an arrow commits and moves one cell in its
            // own direction.
            commitEdit(dr > 0   ? MoveDir::Down
                       : dr < 0 ? MoveDir::Up
                       : dc > 0 ? MoveDir::Right
                                : MoveDir::Left);
        }
        return true;
    }
    const bool modifierOnly =
        key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
    // Any other key ends a run of arrow pointing, so the next arrow starts again from the edited
    // cell. Modifier presses and arrows keep it.
    if (!modifierOnly && !arrow) {
        pointCursor_.reset();
        pointAnchor_.reset();
    }
    return false;
}

// Without Shift the anchor jumps to the new cell; with Shift the reference spans from the kept
// anchor to the moved cursor. Example: while editing A1, Down points at A2, setting both anchor
// and cursor to A2; Shift+Right then moves the cursor to B2 and points at A2:B2.
void GridWidget::pointWithArrow(int32_t dr, int32_t dc, bool shift) {
    Grid& g = *grid_;
    // Unshifted steps continue from the last pointed cell only while the editor is in Point mode;
    // otherwise they start from the edited cell.
    const CellAddress start = editor_->mode() == EditMode::Point && pointCursor_
                                  ? *pointCursor_
                                  : CellAddress{editor_->r(), editor_->c()};
    CellAddress cursor;
    if (shift && pointCursor_) {
        // A shifted step moves exactly one cell, clamped to the sheet, instead of going through
        // step().
        cursor = {std::clamp(pointCursor_->r + dr, 0, MaxRows - 1),
                  std::clamp(pointCursor_->c + dc, 0, MaxCols - 1)};
    } else {
        cursor = g.step(start.r, start.c, dr, dc);
    }
    if (shift && pointAnchor_) {
        pointAt(pointAnchor_->r, pointAnchor_->c, false, cursor);
    } else {
        pointAnchor_ = cursor;
        pointAt(cursor.r, cursor.c, false);
    }
    pointCursor_ = cursor;
    g.scrollIntoView(cursor.r, cursor.c);
}

}  // namespace cellora
