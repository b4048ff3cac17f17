// Copy, cut and paste through the commands and the system clipboard (the offscreen platform's,
// inside the process), the drop of a dragged block, and shifting cells.

#include "shell/clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include "format/number_format.h"
#include "shell/formula_bar.h"
#include "tests/shell/app_fixture.h"
#include "tools/clip_block.h"

namespace cellora::testing {
namespace {

Rect at(const char* a1) {
    // The range text is parsed into a rectangle. A single cell gives r1, c1 at that cell.
    return *parseRangeText(QString::fromLatin1(a1).toStdU16String());
}

// What a cell shows here: "=formula" for a formula, otherwise its displayed text; "" for none.
QString shown(AppFixture& f, const char* a1, Sheet* sheet = nullptr) {
    const Rect r = at(a1);
    // Reads from the given sheet when one is passed, and from the fixture's current sheet
    // otherwise.
    const CellRecord* rec = (sheet ? *sheet : f.sheet()).get(r.r1, r.c1);
    if (!rec) return QString();
    if (rec->hasFormula()) return u'=' + QString::fromStdU16String(std::u16string(rec->formula()));
    return QString::fromStdU16String(displayText(f.wb(), rec));
}

void offer(const QString& text, const QString& html = QString()) {
    auto* data = new QMimeData;
    // A null string adds no format, so a text-only offer carries no HTML.
    if (!text.isNull()) data->setText(text);
    if (!html.isNull()) data->setHtml(html);
    // QClipboard takes ownership of the mime data, so it is never deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

QString fixture(const char* name) {
    // Reads a saved clipboard sample from the fixtures directory. A failed open is recorded as a
    // test failure, and the function returns an empty string.
    QFile file(QStringLiteral(CELLORA_FIXTURES "/clipboard/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// A step selects a range and then runs one command. A null arg runs the command with an empty
// QVariant.
struct Step {
    const char* select;
    const char* id;
    const char* arg = nullptr;
};

struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> before;  // typed into cells
    std::vector<Step> steps;
    std::vector<std::pair<const char*, const char*>> after;  // "" for an empty cell
    // The undo label expected after the last step.
    const char* label;
};

TEST(ClipboardCommands, EachCommandLeavesTheWorkbookAsExpected) {
    const std::vector<Case> cases = {
        {"copy and paste",
         {{"A1", "10"}, {"A2", "20"}},
         {{"A1:A2", "copy"}, {"C1", "paste"}},
         {{"A1", "10"}, {"C1", "10"}, {"C2", "20"}},
         "Paste"},
        {"a cut moves, references follow",
         {{"A1", "1"}, {"A2", "2"}, {"B1", "=SUM(A1:A2)"}, {"B2", "=A2*2"}},
         {{"A1:A2", "cut"}, {"C1", "paste"}},
         {{"A1", ""}, {"A2", ""}, {"C1", "1"}, {"C2", "2"}, {"B1", "=SUM(C1:C2)"}, {"B2", "=C2*2"}},
         "Paste"},
        {"a cut pasted as values leaves the source",
         {{"A1", "1"}, {"A2", "=A1+1"}},
         {{"A1:A2", "cut"}, {"C1", "paste", "values"}},
         {{"A1", "1"}, {"A2", "=A1+1"}, {"C1", "1"}, {"C2", "2"}},
         "Paste"},
        {"transpose",
         {{"A1", "1"}, {"B1", "=A1+1"}, {"C1", "x"}},
         {{"A1:C1", "copy"}, {"E1", "paste", "transpose"}},
         {{"E1", "1"}, {"E2", "=A1+1"}, {"E3", "x"}, {"F1", ""}},
         "Paste"},
        {"values drop formulas",
         {{"A1", "=B1"}, {"B1", "2"}},
         {{"A1", "copy"}, {"C1", "paste", "values"}},
         {{"C1", "2"}, {"A1", "=B1"}},
         "Paste"},
        {"formats keep the target's content",
         {{"A1", "50%"}, {"C1", "7"}},
         {{"A1", "copy"}, {"C1", "paste", "formats"}},
         {{"C1", "700%"}},
         "Paste"},
        {"a cell pasted over a range shifts for each cell",
         {{"A1", "=B1"}},
         {{"A1", "copy"}, {"C3:D4", "paste"}},
         {{"C3", "=D3"}, {"D3", "=E3"}, {"C4", "=D4"}, {"D4", "=E4"}},
         "Paste"},
        {"a formula copied down",
         {{"A1", "=B1+$B$1"}},
         {{"A1", "copy"}, {"A2:A4", "paste"}},
         {{"A2", "=B2+$B$1"}, {"A4", "=B4+$B$1"}},
         "Paste"},
        {"shift cells down over B2:B3",
         {{"B1", "b1"}, {"B2", "b2"}, {"B3", "b3"}, {"C2", "c2"}, {"D1", "=B2"}},
         {{"B2:B3", "shiftCells", "down"}},
         {{"B1", "b1"},
          {"B2", ""},
          {"B3", ""},
          {"B4", "b2"},
          {"B5", "b3"},
          {"C2", "c2"},
          {"D1", "=B2"}},
         "Shift cells"},
        {"shift cells left closes the gap",
         {{"A1", "a"}, {"B1", "b"}, {"C1", "c"}},
         {{"A1", "shiftCells", "left"}},
         {{"A1", "b"}, {"B1", "c"}, {"C1", ""}},
         "Shift cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        for (const auto& [a1, text] : c.before) {
            const Rect r = at(a1);
            f.type(r.r1, r.c1, QString::fromUtf8(text));
        }
        std::vector<QString> before;
        // What each checked cell showed before the steps, kept so the undos can be checked against
        // it.
        for (const auto& [a1, expected] : c.after) before.push_back(shown(f, a1));
        // The undo depth after typing, so only the steps' own changes are undone later.
        const std::size_t undoDepth = f.wb().undoStack().size();
        for (const Step& s : c.steps) {
            f.grid().selectRect(at(s.select));
            f.app.run(QString::fromLatin1(s.id),
                      s.arg ? QVariant(QString::fromLatin1(s.arg)) : QVariant());
        }
        for (const auto& [a1, expected] : c.after) EXPECT_EQ(shown(f, a1), expected) << a1;
        EXPECT_EQ(f.wb().undoLabel(), QString::fromLatin1(c.label).toStdU16String());
        while (f.wb().undoStack().size() > undoDepth) f.wb().undo();
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(shown(f, c.after[i].first), before[i]) << "after undo: " << c.after[i].first;
        }
        // No case may raise a message.
        EXPECT_TRUE(f.messages().isEmpty()) << f.messages().join('\n').toStdString();
    }
}

TEST(Clipboard, CopyPutsTextAndATableOnTheSystemClipboard) {
    AppFixture f;
    f.type(0, 0, "10");
    f.type(1, 0, "20");
    f.grid().selectRect(at("A1:A2"));
    f.key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // Each row of the plain text ends in CRLF. The same cells also go out as an HTML table.
    EXPECT_EQ(data->text(), "10\r\n20\r\n");
    EXPECT_EQ(data->html(), "<table><tr><td>10</td></tr><tr><td>20</td></tr></table>");
    ASSERT_TRUE(f.app.clipboardRect());
    // The copy also marks its source rectangle inside the program.
    EXPECT_EQ(f.app.clipboardRect()->rect, at("A1:A2"));

    // Ctrl+V pastes the program's own block.
    f.grid().selectRect(at("B1"));
    f.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(f, "B2"), "20");
    // The pasted block is two rows, so the selection grows from B1 to B1:B2.
    EXPECT_EQ(f.grid().range(), at("B1:B2"));
    EXPECT_TRUE(f.app.clipboardRect());  // a copy stays for more pastes

    f.key(Qt::Key_Escape);
    // Escape drops the marquee and the program's copy with it.
    EXPECT_FALSE(f.app.clipboardRect());
}

TEST(Clipboard, AnotherProgramTakingTheClipboardRemovesTheMarquee) {
    AppFixture f;
    f.type(0, 0, "10");
    f.grid().selectRect(at("A1"));
    f.app.run("cut");
    ASSERT_TRUE(f.app.clipboardRect());
    // Any new clipboard content ends the pending cut and removes its marquee.
    QGuiApplication::clipboard()->setText("from elsewhere");
    EXPECT_FALSE(f.app.clipboardRect());
    f.grid().selectRect(at("B1"));
    f.app.run("paste");
    EXPECT_EQ(shown(f, "B1"), "from elsewhere");
    // The paste takes the outside text, and the cut source stays where it was.
    EXPECT_EQ(shown(f, "A1"), "10");  // the cut never moved
}

TEST(Clipboard, AnInternalPasteKeepsStylesFormulasAndMerges) {
    AppFixture f;
    f.type(0, 0, "1234.5");
    f.type(0, 2, "=A1*2");
    f.grid().selectRect(at("A1"));
    StyleRecord currency;
    currency.fmt = std::u16string(CurrencyFormat);
    currency.bold = true;
    const StyleId style = f.wb().styleIndex(currency);
    // A1 gets a bold currency style and is then merged with B1.
    f.wb().setStyle(f.sheet(), 0, 0, style);
    f.sheet().merges.push_back(at("A1:B1"));
    f.grid().selectRect(at("A1:C1"));
    f.app.run("copy");
    // B1 is covered by the merge, so it gives an empty field between the two tabs. C1's formula
    // gives its value, 2469.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "$1,234.50\t\t2469\r\n");
    EXPECT_EQ(
        QGuiApplication::clipboard()->mimeData()->html(),
        "<table><tr><td style=\"font-weight:bold\"><b>$1,234.50</b></td><td></td><td>2469</td>"
        "</tr></table>");

    f.grid().selectRect(at("A3"));
    f.app.run("paste");
    const CellRecord* pasted = f.sheet().get(2, 0);
    ASSERT_TRUE(pasted);
    // The internal paste keeps the raw number and the same style id, not the formatted text.
    EXPECT_EQ(pasted->v.asNumber(), 1234.5);
    EXPECT_EQ(pasted->s, style);
    // The formula shifts with the paste, so =A1*2 becomes =A3*2. The merge also moves to A3:B3.
    EXPECT_EQ(shown(f, "C3"), "=A3*2");
    EXPECT_NE(std::find(f.sheet().merges.begin(), f.sheet().merges.end(), at("A3:B3")),
              f.sheet().merges.end());
    EXPECT_EQ(f.grid().range(), at("A3:C3"));

    // Once another program replaces the text, the next paste is theirs.
    offer("other");
    f.grid().selectRect(at("A5"));
    f.app.run("paste");
    EXPECT_EQ(shown(f, "A5"), "other");
}

TEST(Clipboard, TextFromAnotherProgramIsTypedIntoTheCells) {
    AppFixture f;
    // Tab-separated text with CRLF rows fills a 2 × 2 block from C3, and each value is read as a
    // number.
    offer("1\t2\r\n3\t4\r\n");
    f.grid().selectRect(at("C3"));
    f.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.wb().getValue(f.sheet(), 2, 2).asNumber(), 1);
    EXPECT_EQ(f.wb().getValue(f.sheet(), 3, 3).asNumber(), 4);
    EXPECT_TRUE(f.wb().getValue(f.sheet(), 3, 2).isNumber());
    EXPECT_EQ(f.grid().range(), at("C3:D4"));
    EXPECT_EQ(f.wb().undoLabel(), u"Paste");

    // An empty offer pastes nothing, so A1 gets no record.
    offer("");  // nothing to paste
    f.grid().selectRect(at("A1"));
    f.app.run("paste");
    EXPECT_FALSE(f.sheet().get(0, 0));
}

TEST(Clipboard, AnHtmlTableFromAnotherProgramLandsInTheRightCells) {
    struct Case {
        const char* fixture;
        const char* plain;  // what the program offers beside it
        std::vector<std::pair<const char*, const char*>> cells;
        const char* bold;
    };
    const std::vector<Case> cases = {
        {"libreoffice.html",
         "Item\tPrice\tNote\n",
         {{"B2", "Item"}, {"C3", "1,234.50"}, {"D3", "hot"}, {"B4", "Scones"}},
         "B2"},
        {"browser.html",
         "City\tPopulation\n",
         {{"B2", "City"}, {"C3", "709,037"}, {"B4", "Sum of both"}, {"C5", "291,940"}},
         "C5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        AppFixture f;
        // Each sample offers plain text beside the HTML, and the cell values come from the HTML
        // table.
        offer(QString::fromLatin1(c.plain), fixture(c.fixture));
        f.grid().selectRect(at("B2"));
        f.app.run("paste");
        for (const auto& [a1, text] : c.cells) EXPECT_EQ(shown(f, a1), text) << a1;
        // C3 holds a number after the paste, not its formatted text.
        EXPECT_TRUE(f.wb().getValue(f.sheet(), 2, 2).isNumber());
        const Rect b = at(c.bold);
        // Bold in the HTML becomes bold in the cell style.
        EXPECT_TRUE(f.app.wb().styleOf(f.sheet().get(b.r1, b.c1)->s).bold.value_or(false));
    }
}

TEST(Clipboard, ACutMovesWholeAndOneUndoRestoresIt) {
    AppFixture f;
    f.type(0, 0, "1");
    f.type(1, 0, "2");
    f.type(0, 4, "=A1+A2");
    f.grid().selectRect(at("A1:A2"));
    f.app.run("cut");
    EXPECT_TRUE(f.app.clipboardRect());
    f.grid().selectRect(at("C1"));
    f.app.run("paste");
    // Pasting a cut ends it, so the program's clip and the marquee are both gone.
    EXPECT_FALSE(f.app.clip);
    EXPECT_FALSE(f.app.clipboardRect());
    // The formula in E1 follows the moved cells to C1 and C2, and its value stays 3.
    EXPECT_EQ(shown(f, "E1"), "=C1+C2");
    EXPECT_EQ(f.wb().getValue(f.sheet(), 0, 4).asNumber(), 3);
    EXPECT_EQ(f.grid().range(), at("C1:C2"));
    // One undo puts the cells back and restores the formula's references.
    f.app.run("undo");
    EXPECT_EQ(shown(f, "A2"), "2");
    EXPECT_EQ(shown(f, "C1"), "");
    EXPECT_EQ(shown(f, "E1"), "=A1+A2");
}

// Mend: a pending cut was moving whatever the cut cells held at paste time.
TEST(Clipboard, AnyOtherChangeCancelsAPendingCut) {
    AppFixture f;
    for (int r = 0; r < 3; ++r) f.type(r, 0, QString::number(r + 1));
    f.grid().selectRect(at("A1:A3"));
    f.app.run("cut");
    f.grid().selectRect(at("A1"));
    // Inserting a row at A1 pushes the cut cells down to A2:A4 and cancels the cut.
    f.app.run("insertRows");
    EXPECT_FALSE(f.app.clip);
    EXPECT_FALSE(f.app.clipboardRect());
    f.grid().selectRect(at("C1"));
    f.app.run("paste");
    // Nothing moved: the cut cells still hold their values where the insertion put them.
    for (const char* a1 : {"A2", "A3", "A4"}) EXPECT_FALSE(shown(f, a1).isEmpty()) << a1;
    EXPECT_EQ(shown(f, "A4"), "3");

    // Typing counts as a change too; a copy is not cancelled.
    f.grid().selectRect(at("A2"));
    f.app.run("cut");
    // Typing anywhere cancels a cut.
    f.type(9, 9, "x");
    EXPECT_FALSE(f.app.clip);
    f.app.run("copy");
    // Typing does not cancel a copy.
    f.type(9, 9, "y");
    EXPECT_TRUE(f.app.clip);
}

// Mend: copy checked its limit before cutting to the used area and ran out of memory on a
// whole sheet with cells in two far corners.
TEST(Clipboard, CopyRefusesMoreThanThreeMillionCellsAfterTheCut) {
    AppFixture f;
    offer("before");
    f.type(0, 0, "a");
    // A value in the first and in the last cell stretches the used area over the whole sheet, far
    // past 3,000,000 cells.
    f.type(MaxRows - 1, MaxCols - 1, "z");
    f.app.run("selectAll");
    f.app.run("copy");
    ASSERT_EQ(f.messages().size(), 1);
    EXPECT_EQ(f.messages().front(),
              "Copying is limited to 3,000,000 cells at a time. Select a smaller range and try "
              "again.");
    EXPECT_FALSE(f.app.clip);
    // The refused copy leaves the clipboard as it was.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    // A whole column of a small sheet is cut to its used rows and copies.
    f.grid().selectRect(Rect{0, 0, MaxRows - 1, 0});
    f.app.run("copy");
    EXPECT_EQ(f.messages().size(), 1);
    ASSERT_TRUE(f.app.clip);
    EXPECT_EQ(f.app.clip->rect, (Rect{0, 0, MaxRows - 1, 0}));  // used rows reach the last row

    // Emptying the sheet and recomputing its bounds shrinks the used area to A1, so the same
    // column selection is cut to A1.
    f.sheet().cells.clear();
    f.sheet().recomputeBounds();
    f.type(0, 0, "a");
    f.app.run("copy");
    ASSERT_TRUE(f.app.clip);
    EXPECT_EQ(f.app.clip->rect, at("A1"));
}

// Mend: text from another program had no size limit.
TEST(Clipboard, PastedTextIsLimitedToThreeMillionCells) {
    AppFixture f;
    QString text;
    text.reserve(3 * 1100000);
    // Each line "\t\t\n" holds three cells, so 1,100,000 lines make 3,300,000 cells, past the
    // 3,000,000 limit.
    for (int i = 0; i < 1100000; ++i) text += QStringLiteral("\t\t\n");
    offer(text);
    f.grid().selectRect(at("A1"));
    f.app.run("paste");
    ASSERT_EQ(f.messages().size(), 1);
    EXPECT_EQ(f.messages().front(),
              "Pasting is limited to 3,000,000 cells at a time. Select a smaller range and try "
              "again.");
    // The refused paste records no undo step.
    EXPECT_FALSE(f.wb().canUndo());
}

TEST(Clipboard, DroppingADraggedBlockMovesOrCopiesIt) {
    AppFixture f;
    f.type(0, 0, "1");
    f.type(1, 0, "=A1+1");
    f.type(0, 3, "=A2");
    // A1:A2 is copied one column right. The formula inside the block shifts to =B1+1 while the
    // source stays.
    f.app.moveDone(at("A1:A2"), 0, 1, true);
    EXPECT_EQ(shown(f, "B2"), "=B1+1");
    EXPECT_EQ(shown(f, "A2"), "=A1+1");
    EXPECT_EQ(f.wb().undoLabel(), u"Copy cells");
    EXPECT_EQ(f.grid().range(), at("B1:B2"));

    // A1:A2 is moved four rows down to A5:A6. The moved formula follows its input to A5, and D1's
    // reference to A2 follows to A6.
    f.app.moveDone(at("A1:A2"), 4, 0, false);
    EXPECT_EQ(shown(f, "A1"), "");
    EXPECT_EQ(shown(f, "A6"), "=A5+1");
    EXPECT_EQ(shown(f, "D1"), "=A6");
    EXPECT_EQ(f.wb().undoLabel(), u"Move cells");
    EXPECT_EQ(f.grid().range(), at("A5:A6"));

    const std::size_t steps = f.wb().undoStack().size();
    // A move of MaxRows - 1 rows would push the block past the last row. It records no step and
    // leaves the data in place.
    f.app.moveDone(at("A5:A6"), MaxRows - 1, 0, false);
    EXPECT_EQ(f.wb().undoStack().size(), steps);
    EXPECT_EQ(shown(f, "A5"), "1");
}

TEST(Clipboard, WhileEditingTheEditorTakesTheKeys) {
    AppFixture f;
    f.type(0, 0, "5");
    f.grid().selectRect(at("A1"));
    // Typing starts an edit, so the copy that follows copies the editor's selected text and not
    // the cells.
    f.typeKeys("12");
    ASSERT_TRUE(f.app.formulaEditing());
    f.app.editor().cellField().selectAll();
    f.app.run("copy");
    EXPECT_FALSE(f.app.clip);  // the cells were not copied
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "12");
    f.key(Qt::Key_Escape);
    // After Escape ends the edit, the copy takes the cell again, and the discarded "12" is gone.
    f.app.run("copy");
    EXPECT_TRUE(f.app.clip);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "5\r\n");
}

}  // namespace
}  // namespace cellora::testing
