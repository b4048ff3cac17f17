// The application's shortcut table: which key, as the keyboard reports it, runs which command.

#include "shell/keys.h"

#include <gtest/gtest.h>

namespace cellora::testing {
namespace {

// Short aliases keep each table row on one line; combining two of them with | gives the
// Qt::KeyboardModifiers flag set that shortcutFor expects.
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Alt = Qt::AltModifier;

// One row of the table: a key code as the keyboard reports it, the modifiers held with it, the
// command id expected back, and the argument that command must carry.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers mods;
    const char* id;  // nullptr: not a shortcut
    QVariant arg = {};
};

// Each row is looked up with shortcutFor and must yield either nothing or exactly that id and
// argument, so one table covers bindings, alternatives and keys that must stay free.
TEST(Shortcuts, KeysRunTheirCommands) {
    // Several rows reach one command through different reported keys, because a layout may report
    // a shifted symbol or the digit under it: Ctrl+Shift with Key_4 or Key_Dollar both give numFmt
    // with CurrencyCode. The Key_Z row with KeypadModifier shows that the keypad flag does not
    // stop a match.
    const KeyCase cases[] = {
        {Qt::Key_F5, {}, "goto"},
        {Qt::Key_F5, Ctrl | Shift, "goto"},
        {Qt::Key_G, Ctrl, "goto"},
        {Qt::Key_F9, Alt, "calcNow"},
        {Qt::Key_F11, Shift, "addSheet"},
        {Qt::Key_F11, {}, nullptr},
        {Qt::Key_Equal, Alt, "autosum", QStringLiteral("SUM")},
        {Qt::Key_Z, Ctrl, "undo"},
        {Qt::Key_Y, Ctrl, "redo"},
        {Qt::Key_B, Ctrl, "bold"},
        {Qt::Key_I, Ctrl, "italic"},
        {Qt::Key_U, Ctrl, "underline"},
        {Qt::Key_5, Ctrl, "strike"},
        {Qt::Key_1, Ctrl, "formatCells"},
        {Qt::Key_F, Ctrl, "find"},
        {Qt::Key_H, Ctrl, "replace"},
        {Qt::Key_S, Ctrl, "save"},
        {Qt::Key_S, Ctrl | Shift, "saveAs"},
        {Qt::Key_O, Ctrl, "open"},
        {Qt::Key_N, Ctrl, "new"},
        {Qt::Key_P, Ctrl, "print"},
        {Qt::Key_D, Ctrl, "fill", QStringLiteral("down")},
        {Qt::Key_R, Ctrl, "fill", QStringLiteral("right")},
        {Qt::Key_Semicolon, Ctrl, "insertDate"},
        {Qt::Key_Colon, Ctrl | Shift, "insertTime"},
        {Qt::Key_L, Ctrl | Shift, "filter"},
        {Qt::Key_L, Ctrl, nullptr},
        {Qt::Key_QuoteLeft, Ctrl, "showFormulas"},
        {Qt::Key_AsciiTilde, Ctrl | Shift, "showFormulas"},
        {Qt::Key_9, Ctrl, "hideRows"},
        {Qt::Key_9, Ctrl | Shift, "unhideRows"},     // a keyboard that reports the digit
        {Qt::Key_ParenLeft, Ctrl | Shift, nullptr},  // a US keyboard's Ctrl+Shift+9
        {Qt::Key_0, Ctrl, "hideCols"},
        {Qt::Key_0, Ctrl | Shift, "unhideCols"},
        {Qt::Key_Minus, Ctrl, "deleteDialog"},
        {Qt::Key_Plus, Ctrl | Shift, "insertDialog"},
        {Qt::Key_Equal, Ctrl | Shift, "insertDialog"},
        {Qt::Key_Equal, Ctrl, nullptr},
        {Qt::Key_Dollar, Ctrl | Shift, "numFmt", CurrencyCode},
        {Qt::Key_4, Ctrl | Shift, "numFmt", CurrencyCode},
        {Qt::Key_Percent, Ctrl | Shift, "numFmt", QStringLiteral("0%")},
        {Qt::Key_5, Ctrl | Shift, "numFmt", QStringLiteral("0%")},
        {Qt::Key_Exclam, Ctrl | Shift, "numFmt", QStringLiteral("#,##0.00")},
        {Qt::Key_NumberSign, Ctrl | Shift, "numFmt", QStringLiteral("m/d/yyyy")},
        {Qt::Key_At, Ctrl | Shift, "numFmt", QStringLiteral("h:mm AM/PM")},
        {Qt::Key_AsciiCircum, Ctrl | Shift, "numFmt", QStringLiteral("General")},
        {Qt::Key_Z, Ctrl | Qt::KeypadModifier, "undo"},
        {Qt::Key_Z, Qt::MetaModifier, "undo"},  // Cmd counts as Ctrl
        // Not the table's: plain keys, Alt combinations, the grid's and the clipboard's keys.
        {Qt::Key_A, {}, nullptr},
        {Qt::Key_A, Ctrl, nullptr},
        {Qt::Key_B, Ctrl | Alt, nullptr},
        {Qt::Key_Return, {}, nullptr},
        {Qt::Key_Delete, {}, nullptr},
        {Qt::Key_F2, {}, nullptr},
        {Qt::Key_C, Ctrl, nullptr},
        {Qt::Key_V, Ctrl, nullptr},
        {Qt::Key_Escape, {}, nullptr},
    };
    for (const KeyCase& c : cases) {
        const auto got = shortcutFor(c.key, c.mods);
        // The std::hex manipulator stays in effect, so both the key code and the modifier bits are
        // printed in hex, which is how Qt's key and modifier constants read.
        SCOPED_TRACE(::testing::Message()
                     << "key " << std::hex << c.key << " mods " << int(c.mods));
        if (!c.id) {
            // Google Test streams the message only when the expectation fails, that is when got
            // holds a shortcut, so the dereference names the command that is wrongly bound.
            EXPECT_FALSE(got) << got->id.toStdString();
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(got->id.toStdString(), c.id);
        EXPECT_EQ(got->arg, c.arg);
    }
}

}  // namespace
}  // namespace cellora::testing
