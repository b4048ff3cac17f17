/*
 * Maps a key press to a command id with an optional argument. shortcutFor drops the keypad flag
 * and handles F5, F9, Shift+F11 and Alt+= itself. It passes on only presses that hold Ctrl or Cmd
 * without Alt, and those go to ctrlShortcut. ctrlShortcut first checks keys that mean the same
 * with or without Shift, then splits on Shift. Unshifted digits strike through or hide rows or
 * columns; shifted digits cover keyboards that report the digit rather than its symbol.
 */
#include "shell/keys.h"

namespace cellora {

namespace {

// The argument stays empty unless one is given, as it is for "fill" and "numFmt".
Shortcut cmd(const char* id, QVariant arg = {}) {
    return Shortcut{QString::fromLatin1(id), std::move(arg)};
}

// Keys held with Ctrl (and possibly Shift), matched by the key the keyboard reports.
std::optional<Shortcut> ctrlShortcut(int key, bool shift) {
    // Keys in this switch act whether or not Shift is held; only Ctrl+S reads Shift, choosing
    // saveAs over save.
    switch (key) {
        case Qt::Key_Z:
            return cmd("undo");
        case Qt::Key_Y:
            return cmd("redo");
        case Qt::Key_B:
            return cmd("bold");
        case Qt::Key_I:
            return cmd("italic");
        case Qt::Key_U:
            return cmd("underline");
        case Qt::Key_1:
            return cmd("formatCells");
        case Qt::Key_F:
            return cmd("find");
        case Qt::Key_H:
            return cmd("replace");
        case Qt::Key_G:
            return cmd("goto");
        case Qt::Key_S:
            return cmd(shift ? "saveAs" : "save");
        case Qt::Key_O:
            return cmd("open");
        case Qt::Key_N:
            return cmd("new");
        case Qt::Key_P:
            return cmd("print");
        case Qt::Key_D:
            return cmd("fill", QStringLiteral("down"));
        case Qt::Key_R:
            return cmd("fill", QStringLiteral("right"));
        case Qt::Key_Semicolon:
            return cmd("insertDate");
        case Qt::Key_Colon:
            return cmd("insertTime");
        // Backquote and tilde both show formulas, whichever of the two the keyboard reports.
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
            return cmd("showFormulas");
        case Qt::Key_Minus:
            return cmd("deleteDialog");
        case Qt::Key_Plus:
            return cmd("insertDialog");
        case Qt::Key_Dollar:
            return cmd("numFmt", CurrencyCode);
        case Qt::Key_Percent:
            return cmd("numFmt", QStringLiteral("0%"));
        case Qt::Key_Exclam:
            return cmd("numFmt", QStringLiteral("#,##0.00"));
        case Qt::Key_NumberSign:
            return cmd("numFmt", QStringLiteral("m/d/yyyy"));
        case Qt::Key_At:
            return cmd("numFmt", QStringLiteral("h:mm AM/PM"));
        case Qt::Key_AsciiCircum:
            return cmd("numFmt", QStringLiteral("General"));
        default:
            break;
    }
    // Without Shift only Ctrl+5, Ctrl+9 and Ctrl+0 act here; any other unmatched key is no
    // shortcut.
    if (!shift) {
        switch (key) {
            case Qt::Key_5:
                return cmd("strike");
            case Qt::Key_9:
                return cmd("hideRows");
            case Qt::Key_0:
                return cmd("hideCols");
            default:
                return std::nullopt;
        }
    }
    // Keyboards that report the digit under Shift.
    switch (key) {
        // Ctrl+Shift+L gets here because L is not in the first switch. Ctrl+Shift+= inserts, just
        // as Ctrl++ does.
        case Qt::Key_L:
            return cmd("filter");
        case Qt::Key_Equal:
            return cmd("insertDialog");
        case Qt::Key_4:
            return cmd("numFmt", CurrencyCode);
        case Qt::Key_5:
            return cmd("numFmt", QStringLiteral("0%"));
        case Qt::Key_9:
            return cmd("unhideRows");
        case Qt::Key_0:
            return cmd("unhideCols");
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<Shortcut> shortcutFor(int key, Qt::KeyboardModifiers mods) {
    // Dropping the keypad flag lets keypad keys match like the main ones, so Ctrl with the keypad
    // minus still opens the delete dialog.
    mods &= ~Qt::KeypadModifier;
    // Meta counts as Ctrl too, so either modifier reaches the Ctrl table.
    const bool ctrl = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    // F5 and F9 are checked before any modifier is read, so they answer whatever modifiers are
    // held.
    if (key == Qt::Key_F5) return cmd("goto");
    if (key == Qt::Key_F9) return cmd("calcNow");
    if (key == Qt::Key_F11 && shift && !ctrl && !alt) return cmd("addSheet");
    if (alt && !ctrl && !shift && key == Qt::Key_Equal)
        return cmd("autosum", QStringLiteral("SUM"));
    // Alt together with Ctrl, or no Ctrl at all, yields nothing, so plain typing passes through.
    if (alt || !ctrl) return std::nullopt;
    return ctrlShortcut(key, shift);
}

}  // namespace cellora
