// New, Open, Save, Save As, export, the recent list and recovery on the whole program, with a
// host that answers at once or when the test says.

#include "shell/file_commands.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "io/file_formats.h"
#include "io/native_format.h"
#include "shell/recent_files.h"
#include "shell/recovery.h"
#include "shell/settings_store.h"
#include "shell/status_bar.h"
#include "shell/widgets/notice.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// The window title, which shows the document name followed by " - Cellora".
QString title(AppFixture& f) {
    return f.app.window().windowTitle();
}

QString cellText(AppFixture& f, int32_t r, int32_t c) {
    return f.app.editorText(r, c);
}

// Answers message boxes by the start of their text; anything else gets the default.
DialogAnswer say(const char* label) {
    return DialogAnswer{QString::fromUtf8(label), std::nullopt};
}
// The first rule whose text is a prefix of the message, or equals its title, decides the button.
// std::nullopt leaves the fixture's default answer, which the tests below take as "Cancel".
std::function<std::optional<DialogAnswer>(const DialogRequest&)> answering(
    std::vector<std::pair<QString, QString>> rules) {
    return [rules](const DialogRequest& r) -> std::optional<DialogAnswer> {
        for (const auto& [start, label] : rules) {
            if (r.text.startsWith(start) || r.title == start) return DialogAnswer{label, {}};
        }
        return std::nullopt;
    };
}

// Every file dialog returns the same path and filter index, whatever it asks for.
std::function<std::optional<PickedFile>(const FileDialogRequest&)> picking(const QString& path,
                                                                           int filter = 0) {
    return [path, filter](const FileDialogRequest&) { return PickedFile{path, filter}; };
}

// Sheet1 holds a number, "Two" holds text and the formula 1+1 with the value 2, and "Three" stays
// empty. The book is returned as xlsx bytes for tests that need several sheets.
std::string threeSheets() {
    Workbook book;
    book.setValue(*book.sheets()[0], 0, 0, Value::number(1));
    Sheet& two = book.addSheet(u"Two");
    book.setValue(two, 0, 0, Value::text(u"second"));
    book.setValue(two, 1, 0, Value::number(2), u"1+1");
    book.addSheet(u"Three");
    return fileBytes(book, 0, FileKind::Xlsx);
}

// The header carries the optional saved path, the display name, the kind and a time. The body is
// the serialized book with sheet 0 active.
std::string recoveryFor(const Workbook& book, const char* name, std::optional<QString> path) {
    RecoveryHeader header{std::move(path), QString::fromUtf8(name), QStringLiteral("xlsx"), 1.7e12};
    return recoveryText(header, serializeBook(book, 0));
}

// ---- New, Open, Save, Save As --------------------------------------------------------------

TEST(FileCommands, NewWorkbookCountsFromBook2AndAsksOnlyWhenThereAreChanges) {
    AppFixture f;
    // The first New from an unchanged Book1 asks nothing and opens Book2.
    f.app.run("new");
    EXPECT_EQ(title(f), "Book2 - Cellora");
    EXPECT_TRUE(f.asked.empty());

    f.type(0, 0, "5");
    // The document is now changed. The default "Cancel" keeps Book2 and its cell exactly as they
    // were.
    f.app.run("new");  // answered "Cancel"
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0].title, "Cellora");
    EXPECT_EQ(f.asked[0].text, "Do you want to save the changes you made to Book2?");
    EXPECT_EQ(f.asked[0].buttons, (QStringList{"Save", "Don't Save", "Cancel"}));
    EXPECT_EQ(title(f), "Book2 - Cellora");
    EXPECT_EQ(cellText(f, 0, 0), "5");

    // "Don't Save" discards, and the counter goes on to Book3 with an empty, unchanged book.
    f.answer = answering({{"Do you want", "Don't Save"}});
    f.app.run("new");
    EXPECT_EQ(title(f), "Book3 - Cellora");
    EXPECT_EQ(cellText(f, 0, 0), "");
    EXPECT_FALSE(f.app.doc.dirty);
}

TEST(FileCommands, SaveInTheDiscardCheckWritesFirstAndACancelledSaveKeepsTheDocument) {
    AppFixture f;
    f.type(0, 0, "5");
    f.answer = answering({{"Do you want", "Save"}});
    // "Save" on a book with no path goes through Save As. The file dialog is cancelled because no
    // pick is set, so New is called off.
    f.app.run("new");  // Save As is cancelled: nothing is discarded
    EXPECT_EQ(title(f), "Book1 - Cellora");
    EXPECT_EQ(cellText(f, 0, 0), "5");

    f.pick = picking(f.path("kept.cellora"));
    // With a path picked, the save writes first and New then goes ahead. The file on disk holds
    // the 5.
    f.app.run("new");
    EXPECT_EQ(title(f), "Book2 - Cellora");
    const OpenedBook kept = openFile(f.path("kept.cellora").toStdString());
    EXPECT_EQ(kept.wb->getValue(*kept.wb->sheets()[0], 0, 0), Value::number(5));
}

TEST(FileCommands, OpeningBudgetTitlesItSaveWritesBackAndSaveAsProposesItsName) {
    AppFixture f;
    const QString budget = f.write("Budget.xlsx", threeSheets());
    // Opening sets the title, the path and the kind, and puts the file at the top of the recent
    // list.
    f.app.openPath(budget);
    EXPECT_EQ(title(f), "Budget.xlsx - Cellora");
    EXPECT_EQ(f.app.doc.path, budget);
    EXPECT_EQ(f.app.doc.kind, "xlsx");
    ASSERT_FALSE(recentList().empty());
    EXPECT_EQ(recentList()[0].path, budget);
    EXPECT_EQ(recentList()[0].name, "Budget.xlsx");

    f.type(5, 0, "42");
    // Save on a document with a path writes back with no file dialog and clears the dirty flag.
    // Reading the file back shows all three sheets kept and the new cell at row 6.
    f.app.run("save");
    EXPECT_TRUE(f.fileDialogs.empty());
    EXPECT_FALSE(f.app.doc.dirty);
    EXPECT_EQ(currentToast(&f.app.window()), "Saved Budget.xlsx");
    const OpenedBook back = openFile(budget.toStdString());
    EXPECT_EQ(back.wb->sheets().size(), 3u);
    EXPECT_EQ(back.wb->getValue(*back.wb->sheets()[0], 5, 0), Value::number(42));

    // Save As starts in the current file's folder under its name, offers XLSX first, and a cancel
    // leaves the title as it was.
    f.app.run("saveAs");  // cancelled
    ASSERT_EQ(f.fileDialogs.size(), 1u);
    const FileDialogRequest& asked = f.fileDialogs[0];
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.start, f.dir.path() + "/Budget.xlsx");
    QStringList names;
    for (const FileFilter& filter : asked.filters) names << filter.name;
    EXPECT_EQ(names, (QStringList{"XLSX Workbook", "CSV (Comma delimited)", "Cellora Workbook"}));
    EXPECT_EQ(asked.defaultSuffix, "xlsx");
    EXPECT_EQ(title(f), "Budget.xlsx - Cellora");
}

TEST(FileCommands, ATextFileOpensAsCsvWithoutAPathSoSaveAsksWhere) {
    AppFixture f;
    // A .txt file is read as CSV but its path is not kept. So Save asks where to save, proposing
    // notes.csv with CSV listed first.
    f.app.openPath(f.write("notes.txt", "a,b\n1,2\n"));
    EXPECT_EQ(title(f), "notes.txt - Cellora");
    EXPECT_EQ(f.app.doc.kind, "csv");
    EXPECT_FALSE(f.app.doc.path);
    EXPECT_EQ(cellText(f, 1, 1), "2");

    f.app.run("save");
    ASSERT_EQ(f.fileDialogs.size(), 1u);
    EXPECT_TRUE(f.fileDialogs[0].start.endsWith("/notes.csv"));
    EXPECT_EQ(f.fileDialogs[0].filters[0].name, "CSV (Comma delimited)");
    EXPECT_EQ(f.fileDialogs[0].defaultSuffix, "csv");
}

TEST(FileCommands, SavingSeveralSheetsAsCsvAsksAndCancelWritesNothingNorDiscards) {
    AppFixture f;
    f.app.openPath(f.write("Budget.xlsx", threeSheets()));
    f.type(3, 0, "x");
    const QString report = f.path("report.csv");
    f.pick = picking(report);

    // Saving a book with three sheets as CSV asks first. The default "Cancel" writes no file.
    f.app.saveAs("csv");  // the CSV question answered "Cancel"
    ASSERT_FALSE(f.asked.empty());
    EXPECT_EQ(f.asked.back().text,
              "The selected file type does not support workbooks that contain multiple sheets."
              "\n\nOnly the active sheet will be saved. Do you want to continue?");
    EXPECT_EQ(f.asked.back().buttons, (QStringList{"Save", "Cancel"}));
    EXPECT_FALSE(f.exists(report));

    // From the discard check: "Save", then Save As to CSV, then "Cancel": New does not happen.
    f.app.doc.path.reset();
    f.answer = answering({{"Do you want to save", "Save"}});
    f.app.run("new");
    EXPECT_FALSE(f.exists(report));
    EXPECT_EQ(title(f), "Budget.xlsx - Cellora");
    EXPECT_EQ(cellText(f, 3, 0), "x");

    f.answer = answering({{"The selected file type", "Save"}});
    f.app.saveAs("csv");
    // Once the question is answered "Save", the file equals the CSV of sheet 0, the active sheet,
    // including the "x". The title and kind follow the new file.
    EXPECT_EQ(f.read(report), fileBytes(f.wb(), 0, FileKind::Csv));
    EXPECT_NE(f.read(report).find("x"), std::string::npos);
    EXPECT_EQ(title(f), "report.csv - Cellora");
    EXPECT_EQ(f.app.doc.kind, "csv");
}

TEST(FileCommands, TheExtensionComesFromTheFilterWhenTheNameHasNone) {
    struct Case {
        const char* typed;
        int filter;
        const char* written;
        const char* kind;
    };
    // A name without a suffix takes the chosen filter's: filter 0 is xlsx, 1 is csv and 2 is
    // cellora. A suffix that is typed decides the kind even against the filter, and its case is
    // kept.
    const Case cases[] = {
        {"report", 0, "report.xlsx", "xlsx"},
        {"report.CSV", 0, "report.CSV", "csv"},
        {"table", 2, "table.cellora", "cellora"},
        {"plain", 1, "plain.csv", "csv"},
    };
    for (const Case& c : cases) {
        AppFixture f;
        f.type(0, 0, "7");
        f.pick = picking(f.path(c.typed), c.filter);
        f.app.run("saveAs");
        EXPECT_TRUE(f.exists(f.path(c.written))) << c.typed;
        EXPECT_EQ(f.app.doc.name, c.written);
        EXPECT_EQ(f.app.doc.kind, c.kind);
        EXPECT_FALSE(f.app.doc.dirty);
        const OpenedBook back = openFile(f.path(c.written).toStdString());
        EXPECT_EQ(back.wb->getValue(*back.wb->sheets()[0], 0, 0), Value::number(7)) << c.typed;
    }
}

TEST(FileCommands, AFailedSaveSaysWhyAndLeavesTheDocumentAsItWas) {
    AppFixture f;
    f.type(0, 0, "7");
    // A book with no path goes through Save As to a folder that does not exist. The OS error
    // follows a blank line in the message, and the title, dirty flag, path and recent list all
    // stay as they were.
    f.pick = picking(f.path("no/such/folder/out.xlsx"));
    f.app.run("save");
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0].text,
              "Cellora couldn't save the file.\n\nNo such file or directory (os error 2)");
    EXPECT_EQ(title(f), "Book1 - Cellora");
    EXPECT_TRUE(f.app.doc.dirty);
    EXPECT_FALSE(f.app.doc.path);
    EXPECT_TRUE(recentList().empty());
}

TEST(FileCommands, AFileThatFailsToOpenLeavesTheRecentList) {
    AppFixture f;
    const QString gone = f.path("gone.xlsx");
    addRecent(gone);
    addRecent(f.write("here.csv", "1\n"));
    // A file that fails to open is taken off the recent list, and the other entry stays.
    f.app.openPath(gone);
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0].text,
              "Sorry, Cellora couldn't open gone.xlsx.\n\nNo such file or directory (os error 2)");
    ASSERT_EQ(recentList().size(), 1u);
    EXPECT_EQ(recentList()[0].name, "here.csv");
}

TEST(FileCommands, TheRecentListKeepsTwelveMostRecentFirst) {
    AppFixture f;
    // Thirteen additions against a cap of twelve: the newest is first and the oldest, book1, is
    // dropped.
    for (int i = 1; i <= 13; ++i) addRecent(QStringLiteral("/files/book%1.xlsx").arg(i));
    std::vector<RecentEntry> list = recentList();
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list.front().path, "/files/book13.xlsx");
    EXPECT_EQ(list.back().path, "/files/book2.xlsx");  // book1 dropped

    // Adding a path already in the list moves it to the front rather than adding it twice. The
    // size stays at 12, and the time is not earlier than the next entry's.
    addRecent("/files/book5.xlsx");
    list = recentList();
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list.front().path, "/files/book5.xlsx");
    EXPECT_GE(list.front().time, list[1].time);
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const RecentEntry& e) { return e.path == "/files/book5.xlsx"; }),
              1);
    removeRecent("/files/book5.xlsx");
    EXPECT_EQ(recentList().size(), 11u);

    // What the store holds is read with care: not an array, entries without a path.
    const struct {
        const char* stored;
        std::size_t entries;
    } stored[] = {
        {"{\"path\":\"/a.xlsx\"}", 0},
        {"not json", 0},
        {"[{\"path\":\"/x/a.xlsx\"},{\"name\":\"b\"},{\"path\":7},{\"path\":\"/"
         "b.csv\",\"time\":\"x\"}]",
         2},
    };
    for (const auto& s : stored) {
        settingsStore().setValue("cellora.recent", QString::fromUtf8(s.stored));
        list = recentList();
        EXPECT_EQ(list.size(), s.entries) << s.stored;
        if (s.entries == 2) {
            EXPECT_EQ(list[0].name, "a.xlsx");
            EXPECT_EQ(list[1].time, 0);
        }
    }
}

// ---- The mends -----------------------------------------------------------------------------

TEST(FileMends, TheDiscardCheckCommitsTheOpenEditFirst) {
    AppFixture f;
    f.typeKeys("abc");
    ASSERT_TRUE(f.app.formulaEditing());
    ASSERT_FALSE(f.app.doc.dirty);
    // The typed text is not yet committed, so the document is still clean. The discard check
    // commits "abc" first, which makes it dirty and brings the question; "Cancel" keeps
    // everything.
    f.app.newWorkbook();  // as the File view's Close does, without the dispatcher
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0].text, "Do you want to save the changes you made to Book1?");
    EXPECT_EQ(title(f), "Book1 - Cellora");
    EXPECT_EQ(cellText(f, 0, 0), "abc");
    EXPECT_FALSE(f.app.confirmClose());  // "Cancel" again

    // An edit that cannot be committed stays open and answers no.
    f.grid().select(1, 0);
    f.typeKeys("=SUM(1");
    bool agreed = true;
    // A formula that cannot be committed makes the check answer false at once, and the edit stays
    // open with its text.
    f.app.confirmDiscard([&](bool ok) { agreed = ok; });
    EXPECT_FALSE(agreed);
    EXPECT_TRUE(f.app.formulaEditing());
    EXPECT_EQ(f.app.editor().text(), "=SUM(1");
}

TEST(FileMends, ExportingCsvWritesACopyAndLeavesTheDocumentAlone) {
    AppFixture f;
    f.app.start();
    const QString budget = f.write("Budget.xlsx", threeSheets());
    f.app.openPath(budget);
    f.app.setActiveSheet(*f.wb().sheets()[1]);
    f.type(2, 0, "edited");
    // Takes a snapshot of the recovery file and the autosave count, so the export can be shown to
    // leave both alone.
    f.app.files().autosave();
    const std::string recovery = f.read(f.dataPath(RecoveryFile));
    ASSERT_FALSE(recovery.empty());
    const int64_t autosaved = f.app.autosavedCount;

    f.pick = picking(f.path("copy"));
    // The only filter offered is CSV. The typed name "copy" gets .csv, and the file holds sheet
    // "Two", the active sheet, with rows ending in CRLF.
    f.app.run("exportCsv");
    ASSERT_EQ(f.fileDialogs.size(), 1u);
    ASSERT_EQ(f.fileDialogs[0].filters.size(), 1u);
    EXPECT_EQ(f.fileDialogs[0].filters[0].name, "CSV (Comma delimited)");
    const std::string copy = f.read(f.path("copy.csv"));
    EXPECT_EQ(copy, fileBytes(f.wb(), 1, FileKind::Csv));
    EXPECT_NE(copy.find("second\r\n2\r\nedited"), std::string::npos);
    EXPECT_TRUE(f.asked.empty());  // a copy of one sheet loses nothing: no CSV question
    EXPECT_EQ(currentToast(&f.app.window()), "Exported copy.csv");

    // The export writes a copy only: the document keeps its path, name, kind and dirty flag, and
    // autosave state and the title are untouched.
    EXPECT_EQ(f.app.doc.path, budget);
    EXPECT_EQ(f.app.doc.name, "Budget.xlsx");
    EXPECT_EQ(f.app.doc.kind, "xlsx");
    EXPECT_TRUE(f.app.doc.dirty);
    EXPECT_EQ(f.app.autosavedCount, autosaved);
    EXPECT_EQ(f.read(f.dataPath(RecoveryFile)), recovery);
    EXPECT_EQ(title(f), "Budget.xlsx - Cellora");
}

TEST(FileMends, EditsMadeWhileASaveWaitsStayUnsavedAndOneSaveRunsAtATime) {
    AppFixture f;
    f.app.start();
    f.type(0, 0, "1");
    f.app.files().autosave();
    ASSERT_TRUE(f.exists(f.dataPath(RecoveryFile)));

    // hold keeps the runner's jobs queued until the test answers them. The first save goes through
    // Save As and waits on the disk.
    f.runner.hold = true;
    f.pick = picking(f.path("book.cellora"));
    f.app.run("save");
    ASSERT_EQ(f.runner.pending(), 1u);
    f.type(1, 0, "2");         // while the disk works
    f.app.run("save");         // waits for the first
    f.app.files().autosave();  // finds the slot taken
    // The second save and the autosave both wait behind the queued write: still one job and one
    // file dialog.
    EXPECT_EQ(f.runner.pending(), 1u);
    EXPECT_EQ(f.fileDialogs.size(), 1u);

    f.runner.answer();  // the first save lands: it holds only "1"
    EXPECT_EQ(f.app.doc.name, "book.cellora");
    // The first write held only "1", so the document stays dirty and keeps its recovery file. The
    // second save then queues to the new path without a file dialog.
    EXPECT_TRUE(f.app.doc.dirty);
    EXPECT_TRUE(f.exists(f.dataPath(RecoveryFile)));
    EXPECT_EQ(f.fileDialogs.size(), 1u);  // the second save writes to the path, unasked
    ASSERT_EQ(f.runner.pending(), 1u);

    f.runner.answerAll();
    // Once all writes are done the document is clean, the recovery file is deleted, and the file
    // holds the 2.
    EXPECT_FALSE(f.app.doc.dirty);
    EXPECT_FALSE(f.exists(f.dataPath(RecoveryFile)));
    const OpenedBook saved = openFile(f.path("book.cellora").toStdString());
    EXPECT_EQ(saved.wb->getValue(*saved.wb->sheets()[0], 1, 0), Value::number(2));
}

TEST(FileMends, AnOpenAsksAgainWhenTheDocumentChangedWhileTheFileWasRead) {
    for (const char* reply : {"Cancel", "Don't Save"}) {
        AppFixture f;
        const QString other = f.write("other.csv", "9\n");
        f.runner.hold = true;
        // The document is clean when the open starts, so no question is asked. The typing during
        // the read makes it ask when the read lands: "Cancel" keeps the typed text, "Don't Save"
        // shows the opened file.
        f.app.openPath(other);  // clean: no question yet
        EXPECT_TRUE(f.asked.empty());
        f.type(0, 1, "typed meanwhile");
        f.answer = answering({{"Do you want", reply}});
        f.runner.answerAll();
        ASSERT_EQ(f.asked.size(), 1u) << reply;
        EXPECT_EQ(f.asked[0].text, "Do you want to save the changes you made to Book1?");
        if (QString(reply) == "Cancel") {
            EXPECT_EQ(title(f), "Book1 - Cellora");
            EXPECT_EQ(cellText(f, 0, 1), "typed meanwhile");
        } else {
            EXPECT_EQ(title(f), "other.csv - Cellora");
            EXPECT_EQ(cellText(f, 0, 0), "9");
        }
    }
}

TEST(FileMends, OnlyTheProcessHoldingTheLockTouchesTheRecoveryFile) {
    AppFixture f;
    f.app.start();
    ASSERT_TRUE(f.app.files().holdsRecoveryLock());
    f.type(0, 0, "first");
    f.app.files().autosave();
    const std::string live = f.read(f.dataPath(RecoveryFile));
    ASSERT_FALSE(live.empty());

    // A second Cellora over the same data folder.
    Host other({"cellora"}, f.dir.filePath("data"));
    HeldRunner otherRunner;
    App second(other, &otherRunner);
    second.window().show();
    second.start();
    EXPECT_FALSE(second.files().holdsRecoveryLock());
    for (const DialogRequest& r : f.asked) EXPECT_NE(r.title, "Document Recovery");
    second.commitCell(0, 0, "second");
    second.files().autosave();
    EXPECT_EQ(currentToast(&second.window()),
              "Another Cellora window keeps the recovery file: changes here are not autosaved.");
    f.answer = answering({{"Do you want", "Don't Save"}});
    EXPECT_TRUE(second.confirmClose());
    second.newWorkbook();
    // Neither the second window's close nor its New touches the first process's recovery file.
    EXPECT_EQ(f.read(f.dataPath(RecoveryFile)), live);
}

TEST(FileMends, ClosingTheWindowUnderTheRecoveryOfferLeavesTheFile) {
    AppFixture f;
    Workbook book;
    book.setValue(*book.sheets()[0], 0, 0, Value::number(3));
    const std::string text = recoveryFor(book, "Lost.xlsx", std::nullopt);
    f.write("data/" + RecoveryFile, text);
    // The window is closed while the recovery offer is showing, and the offer gets an empty label.
    // The recovery file stays byte for byte, and nothing is set aside.
    f.answer = [&](const DialogRequest& r) -> std::optional<DialogAnswer> {
        if (r.title == "Document Recovery") {
            f.app.window().close();
            return say("");
        }
        return std::nullopt;
    };
    f.app.start();
    EXPECT_FALSE(f.app.window().isVisible());
    EXPECT_EQ(f.read(f.dataPath(RecoveryFile)), text);
    EXPECT_FALSE(f.exists(f.dataPath(RecoveryDiscardedFile)));
}

TEST(FileMends, TheRecoveryOfferClosedWithoutAnAnswerSetsTheFileAside) {
    struct Case {
        const char* answer;
        bool loaded;
        bool kept;      // recovery.json still there
        bool setAside;  // recovery.discarded.json written
    };
    // "Recover" loads the book and keeps the file. "Discard" deletes it. An empty answer moves it
    // aside to the discarded file, replacing the older one there.
    const Case cases[] = {
        {"Recover", true, true, false},
        {"Discard", false, false, false},
        {"", false, false, true},  // Escape or the close button
    };
    for (const Case& c : cases) {
        AppFixture f;
        Workbook book;
        book.setValue(*book.sheets()[0], 0, 0, Value::number(3));
        const std::string text = recoveryFor(book, "Lost.xlsx", f.path("Lost.xlsx"));
        f.write("data/" + RecoveryFile, text);
        f.write("data/" + RecoveryDiscardedFile, "an older one");
        f.answer = answering({{"Document Recovery", c.answer}});
        f.app.start();
        ASSERT_EQ(f.asked.size(), 1u);
        EXPECT_EQ(f.asked[0].title, "Document Recovery");
        EXPECT_TRUE(
            f.asked[0].text.startsWith("Cellora found unsaved changes to \"Lost.xlsx\" from "));
        EXPECT_TRUE(f.asked[0].text.endsWith(".\n\nDo you want to recover them?"));
        EXPECT_EQ(f.asked[0].buttons, (QStringList{"Recover", "Discard"}));
        EXPECT_EQ(title(f) == "Lost.xlsx - Cellora", c.loaded) << c.answer;
        EXPECT_EQ(f.exists(f.dataPath(RecoveryFile)), c.kept) << c.answer;
        EXPECT_EQ(f.read(f.dataPath(RecoveryDiscardedFile)) == text, c.setAside) << c.answer;
        // The recovered book is dirty, takes its path from the header, and starts with changeCount
        // 0. An autosave right away has nothing new, so the file is unchanged.
        if (c.loaded) {
            EXPECT_EQ(cellText(f, 0, 0), "3");
            EXPECT_TRUE(f.app.doc.dirty);
            EXPECT_EQ(f.app.doc.path, f.path("Lost.xlsx"));
            EXPECT_EQ(f.app.changeCount, 0);
            f.app.files().autosave();  // nothing new to capture
            EXPECT_EQ(f.read(f.dataPath(RecoveryFile)), text);
        }
    }
}

TEST(FileMends, SaveAsGivesTheDefaultSuffixAndAsksBeforeReplacingTheNameItCompletes) {
    AppFixture f;
    f.type(0, 0, "new");
    const QString existing = f.write("report.v2.xlsx", "old bytes");
    // The picked "report.v2" gets the default suffix, giving report.v2.xlsx, which already exists.
    // So the replace question comes, and its default "Cancel" keeps the old bytes and leaves the
    // document without a path.
    f.pick = picking(f.path("report.v2"));

    f.app.run("saveAs");  // "Cancel"
    ASSERT_EQ(f.fileDialogs.size(), 1u);
    EXPECT_EQ(f.fileDialogs[0].defaultSuffix, "xlsx");
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0].text, "report.v2.xlsx already exists.\nDo you want to replace it?");
    EXPECT_EQ(f.asked[0].buttons, (QStringList{"Replace", "Cancel"}));
    EXPECT_EQ(f.read(existing), "old bytes");
    EXPECT_FALSE(f.app.doc.path);

    f.answer = answering({{"report.v2.xlsx already exists", "Replace"}});
    f.app.run("saveAs");
    EXPECT_EQ(f.app.doc.path, existing);
    EXPECT_NE(f.read(existing), "old bytes");

    // A new name is not asked about.
    f.asked.clear();
    // A completed name that does not exist yet is written without a question.
    f.pick = picking(f.path("fresh"));
    f.app.run("saveAs");
    EXPECT_TRUE(f.asked.empty());
    EXPECT_TRUE(f.exists(f.path("fresh.xlsx")));
}

// ---- Recovery ------------------------------------------------------------------------------

TEST(Recovery, WrittenAfterTheIntervalAndDeletedBySaving) {
    AppFixture f;
    // With a 30 ms interval, waiting 80 ms writes nothing, because nothing has changed yet.
    f.app.files().timings.autosaveMs = 30;
    f.app.start();
    QTest::qWait(80);
    EXPECT_FALSE(f.exists(f.dataPath(RecoveryFile)));  // nothing changed yet

    f.type(0, 0, "12");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.exists(f.dataPath(RecoveryFile)); }, 2000));
    const std::string text = f.read(f.dataPath(RecoveryFile));
    // The file starts with a header with a null path, the name Book1 and the kind xlsx, followed
    // by the time. Once it is written, autosavedCount has caught up with changeCount.
    EXPECT_EQ(text.rfind("{\"path\":null,\"name\":\"Book1\",\"kind\":\"xlsx\",\"time\":", 0), 0u);
    const RecoveredBook back = readRecovery(text);
    EXPECT_EQ(back.wb->getValue(*back.wb->sheets()[0], 0, 0), Value::number(12));
    EXPECT_EQ(f.app.autosavedCount, f.app.changeCount);

    f.pick = picking(f.path("saved.xlsx"));
    // A successful save deletes the recovery file.
    f.app.run("save");
    EXPECT_FALSE(f.exists(f.dataPath(RecoveryFile)));
}

TEST(Recovery, ABrokenFileIsSetAsideWithoutAWord) {
    AppFixture f;
    // A recovery file that does not parse is moved to the bad file without any question.
    f.write("data/" + RecoveryFile, "not json {");
    f.app.start();
    EXPECT_TRUE(f.asked.empty());
    EXPECT_FALSE(f.exists(f.dataPath(RecoveryFile)));
    EXPECT_EQ(f.read(f.dataPath(RecoveryBadFile)), "not json {");
}

TEST(Recovery, WithACommandLineFileCancelKeepsTheRestoredDocument) {
    QTemporaryDir files;
    QFile cli(files.filePath("start.csv"));
    ASSERT_TRUE(cli.open(QIODevice::WriteOnly));
    cli.write("from the command line\n");
    cli.close();
    for (const char* reply : {"Cancel", "Don't Save"}) {
        AppFixture f({"cellora", files.filePath("start.csv")});
        Workbook book;
        book.setValue(*book.sheets()[0], 0, 0, Value::text(u"restored"));
        f.write("data/" + RecoveryFile, recoveryFor(book, "Book1", std::nullopt));
        // The recovered book is dirty, so opening the command-line file afterwards brings the
        // discard question. "Cancel" keeps the restored Book1, and "Don't Save" opens start.csv.
        f.answer = answering({{"Document Recovery", "Recover"}, {"Do you want", reply}});
        f.app.start();
        if (QString(reply) == "Cancel") {
            EXPECT_EQ(cellText(f, 0, 0), "restored");
            EXPECT_EQ(title(f), "Book1 - Cellora");
        } else {
            EXPECT_EQ(cellText(f, 0, 0), "from the command line");
            EXPECT_EQ(title(f), "start.csv - Cellora");
        }
    }
    // Without a recovery file the command-line file opens straight away.
    AppFixture f({"cellora", files.filePath("start.csv")});
    f.app.start();
    EXPECT_TRUE(f.asked.empty());
    EXPECT_EQ(title(f), "start.csv - Cellora");
}

TEST(Recovery, ClosingTheWindowDeletesItAfterTheDiscardCheck) {
    AppFixture f;
    f.app.start();
    f.type(0, 0, "1");
    f.app.files().autosave();
    ASSERT_TRUE(f.exists(f.dataPath(RecoveryFile)));
    // close() returns false on "Cancel" and keeps the file. After "Don't Save" it returns true and
    // the recovery file is deleted.
    EXPECT_FALSE(f.app.window().close());  // "Cancel"
    EXPECT_TRUE(f.exists(f.dataPath(RecoveryFile)));
    f.answer = answering({{"Do you want", "Don't Save"}});
    EXPECT_TRUE(f.app.window().close());
    EXPECT_FALSE(f.exists(f.dataPath(RecoveryFile)));
}

// ---- Opening on the worker thread ----------------------------------------------------------

TEST(OpenInBackground, TheWindowWaitsForTheWorkerAndShowsWhatItOpens) {
    // While the worker reads, the status bar shows the opening message; it is empty again once the
    // title changes.
    AppFixture f({"cellora"}, true);
    Workbook big;
    Sheet& s = *big.sheets()[0];
    for (int32_t r = 0; r < 4000; ++r) {
        for (int32_t c = 0; c < 5; ++c) big.setValue(s, r, c, Value::number(r * 5 + c));
    }
    big.setValue(s, 0, 6, Value::number(0), u"SUM(A1:E4000)");
    const QString path = f.write("big.xlsx", fileBytes(big, 0, FileKind::Xlsx));
    f.app.openPath(path);
    EXPECT_EQ(f.app.statusBar().message(), "Opening big.xlsx…");
    ASSERT_TRUE(QTest::qWaitFor([&] { return title(f) == "big.xlsx - Cellora"; }, 10000));
    // Cell (r, c) holds r*5+c, so E4000 is 3999*5+4 = 19999. The SUM over all of them is
    // 19999*20000/2 = 199990000.
    EXPECT_EQ(cellText(f, 3999, 4), "19999");
    EXPECT_EQ(f.wb().getValue(f.sheet(), 0, 6), Value::number(199990000.0));
    EXPECT_EQ(f.app.statusBar().message(), "");
}

TEST(OpenInBackground, ALongOpenOffersCancelAndACancelledOpenChangesNothing) {
    AppFixture f;
    // A zero delay shows the progress dialog at once.
    f.app.files().timings.progressAfterMs = 0;
    f.type(0, 0, "mine");
    f.answer = answering({{"Do you want", "Don't Save"}});
    f.runner.hold = true;
    f.app.openPath(f.write("slow.csv", "theirs\n"));
    // The fixture presses the progress dialog's last button, "Cancel".
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.app.files().opening(); }, 2000));
    const auto shown = std::find_if(f.asked.begin(), f.asked.end(), [](const DialogRequest& r) {
        return r.kind == DialogRequest::Kind::Dialog;
    });
    ASSERT_NE(shown, f.asked.end());
    EXPECT_EQ(shown->buttons, (QStringList{"Cancel"}));
    // When the held read finally lands after the cancel, it changes nothing. The "Don't Save"
    // answer is never used, the document stays as it was, and the recent list stays empty.
    f.runner.answerAll();
    EXPECT_EQ(title(f), "Book1 - Cellora");
    EXPECT_EQ(cellText(f, 0, 0), "mine");
    EXPECT_TRUE(f.app.doc.dirty);
    EXPECT_TRUE(recentList().empty());
}

}  // namespace
}  // namespace cellora::testing
