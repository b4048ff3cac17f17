// The command table: every id runs on an empty and on a filled workbook without a crash, with
// every question answered the cautious way; unknown ids do nothing.

#include "shell/commands.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// Arguments the commands take, so that each runs its real path.
QVariant argumentFor(std::string_view id) {
    // The map is built on the first call and kept. An id missing from it gets an empty QVariant,
    // so that command runs twice with no argument in the loop below. Each entry gives its command
    // an argument of the kind its real path reads.
    static const std::map<std::string_view, QVariant> args = {
        {"paste", QStringLiteral("all")},
        {"clear", QStringLiteral("all")},
        {"fill", QStringLiteral("down")},
        {"font", QStringLiteral("Arial")},
        {"size", 14},
        {"fontColor", QStringLiteral("#ff0000")},
        {"fillColor", QStringLiteral("#ffff00")},
        {"halign", QStringLiteral("center")},
        {"valign", QStringLiteral("top")},
        {"indent", 1},
        {"merge", QStringLiteral("center")},
        {"borders", QStringLiteral("all")},
        {"numFmt", QStringLiteral("0.00")},
        {"cellStyle", QStringLiteral("Good")},
        {"cf", QStringLiteral("cell")},
        {"cfScale", QStringList{"#ff0000", "#00ff00"}},
        {"cfBar", QStringLiteral("#638ec6")},
        {"shiftCells", QStringLiteral("down")},
        {"moveSheet", 1},
        {"sort", QStringLiteral("desc")},
        {"autosum", QStringLiteral("SUM")},
        {"insertFn", QStringLiteral("SUM")},
        {"calcMode", QStringLiteral("manual")},
        {"freeze", QStringLiteral("both")},
        {"zoom", 150},
        {"theme", true},
        {"orientation", QStringLiteral("landscape")},
        {"backstage", QStringLiteral("info")},
    };
    const auto it = args.find(id);
    return it == args.end() ? QVariant() : it->second;
}

// Writes a header row in A1:B1 and items 1 to 5 with values 10 to 50 in column B. It then selects
// A2:B4, since a Rect here reads {top row, left column, bottom row, right column}. This gives
// commands that read data or a selection something to act on.
void fill(AppFixture& f) {
    f.type(0, 0, "Name");
    f.type(0, 1, "Value");
    for (int r = 1; r <= 5; ++r) {
        f.type(r, 0, QStringLiteral("Item %1").arg(r));
        f.type(r, 1, QString::number(r * 10));
    }
    // B7 sums B2:B6, 10+20+30+40+50 = 150, so recalculating commands meet a live formula.
    f.type(6, 1, "=SUM(B2:B6)");
    f.grid().selectRect({1, 0, 3, 1});
}

TEST(Commands, EveryIdIsKnownOnce) {
    std::set<std::string_view> ids;
    // std::set::insert returns false in .second for an id already seen, so each duplicate fails
    // and is named.
    for (const Command& c : commandTable()) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    // A lower bound on the table size, so entries that drop out of the table are noticed.
    EXPECT_GE(ids.size(), 98u);
    for (const char* id : {"undo", "addSheet", "zoom", "filter", "about", "printGridlines"})
        EXPECT_TRUE(findCommand(QString::fromLatin1(id))) << id;
    // Lookup of an id not in the table must come back false.
    EXPECT_FALSE(findCommand("noSuchCommand"));
}

TEST(Commands, EveryCommandRunsOnAnEmptyAndAFilledWorkbook) {
    for (const bool filled : {false, true}) {
        for (const Command& c : commandTable()) {
            SCOPED_TRACE(std::string(c.id) + (filled ? " (filled)" : " (empty)"));
            // A fresh fixture for each command and each state keeps one command's effects out of
            // the next command's run.
            AppFixture f;
            if (filled) fill(f);
            // The size is passed explicitly, so the conversion does not depend on the string_view
            // ending in a terminator.
            const QString id = QString::fromLatin1(c.id.data(), qsizetype(c.id.size()));
            f.app.run(id, argumentFor(c.id));
            f.app.run(id);  // and with no argument at all
            f.settle();
            // No question the command raised may be the reply for an unrecognised command, so
            // every table id is dispatched.
            for (const DialogRequest& r : f.asked)
                EXPECT_FALSE(r.text.startsWith("Sorry, that command")) << r.text.toStdString();
            // Even after commands that remove sheets, the workbook keeps at least one sheet and
            // the grid still shows one.
            EXPECT_FALSE(f.wb().sheets().empty());
            EXPECT_TRUE(f.grid().sheet());
        }
    }
}

TEST(Commands, AnUnknownIdDoesNothing) {
    AppFixture f;
    f.type(0, 0, "1");
    // The undo depth before the runs: neither an unknown id with an argument nor an empty id may
    // push a step.
    const auto before = f.wb().undoStack().size();
    f.app.run("noSuchCommand", 3);
    f.app.run("");
    EXPECT_EQ(f.wb().undoStack().size(), before);
    EXPECT_TRUE(f.asked.empty());
}

}  // namespace
}  // namespace cellora::testing
