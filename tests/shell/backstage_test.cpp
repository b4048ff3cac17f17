// The File view: its pages and cards, the recent list, and what each entry runs.

#include "shell/backstage/backstage.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "shell/file_commands.h"
#include "shell/recent_files.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// Tests for the File view. They open pages through the "backstage" command, find cards, labels and
// rows by object name or type, and click them as the user would. `cardTitles` flattens each card
// to "title | description" so a page's cards compare as one list. `labelText` gives "(none)" for a
// missing label, so the failure shows that name. Dialogs and file pickers go through the fixture's
// responders.
QStringList cardTitles(Backstage& view) {
    QStringList titles;
    for (BackstageCard* card : view.pageContent().findChildren<BackstageCard*>())
        titles << card->title() + " | " + card->description();
    return titles;
}

QString labelText(Backstage& view, const QString& name) {
    auto* label = view.pageContent().findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("(none)");
}

void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, button, Qt::NoModifier, widget->rect().center());
}

TEST(Backstage, InfoOfANewWorkbook) {
    AppFixture f;
    f.app.run("backstage");
    Backstage& view = f.app.backstage();
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.geometry(), f.app.window().rect());
    EXPECT_EQ(view.sideBar().width(), 220);
    EXPECT_EQ(labelText(view, "heading"), "Book1");
    EXPECT_EQ(labelText(view, "Location"), "Not saved yet");
    EXPECT_EQ(labelText(view, "Sheets"), "1");
    EXPECT_EQ(labelText(view, "Cells with data"), "0");
    EXPECT_EQ(labelText(view, "Formulas"), "0");
    EXPECT_EQ(labelText(view, "Status"), "Saved");

    // The view is hidden before typing, and reopening it on "info" reads the workbook afresh.
    f.app.backstage().hideView();
    for (int r = 0; r < 1200; ++r) f.type(r, 0, "=1+1");
    f.app.run("backstage", "info");
    // Counts are shown with a thousands separator: 1200 as "1,200".
    EXPECT_EQ(labelText(view, "Cells with data"), "1,200");
    EXPECT_EQ(labelText(view, "Formulas"), "1,200");
    EXPECT_EQ(labelText(view, "Status"), "Has unsaved changes");
}

TEST(Backstage, EachPageShowsItsCards) {
    const struct {
        const char* page;
        const char* heading;
        QStringList cards;
    } pages[] = {
        {"new", "New", {"Blank workbook | Start with an empty workbook."}},
        {"open", "Open", {"Browse… | Open an .xlsx, .csv or .cellora file from your computer."}},
        {"saveAs",
         "Save As",
         {"XLSX Workbook (.xlsx) | Values, formulas, formatting, sheet names and column widths.",
          "CSV (Comma delimited) (.csv) | The active sheet as plain text.",
          "Cellora Workbook (.cellora) | Keeps everything Cellora supports."}},
        {"export",
         "Export",
         {"Export as CSV | Save the active sheet as a .csv file.",
          "Create PDF | Choose \"Print to File (PDF)\" in the print dialog."}},
        {"print",
         "Print",
         {"Print the active sheet | Opens the print dialog. Choose \"Print to File (PDF)\" to "
          "save a PDF."}},
        {"options",
         "Options",
         {"Appearance | Themes, colors, gradients, textures and animated backgrounds.",
          "Switch to the dark theme | Change the color scheme of Cellora.",
          "About Cellora | Version and license information."}},
    };
    AppFixture f;
    Backstage& view = f.app.backstage();
    // One fixture serves every page, since switching pages only replaces the page content.
    for (const auto& p : pages) {
        f.app.run("backstage", p.page);
        EXPECT_EQ(view.page(), p.page);
        EXPECT_EQ(labelText(view, "heading"), p.heading) << p.page;
        EXPECT_EQ(cardTitles(view), p.cards) << p.page;
    }
    // The side bar switches pages and keeps the view open.
    click(view.sideBar().findChild<QWidget*>("print"));
    EXPECT_EQ(view.page(), "print");
    EXPECT_TRUE(view.isVisible());
}

TEST(Backstage, TheRecentListOpensOnClickAndForgetsOnRightClick) {
    AppFixture f;
    f.app.run("backstage", "open");
    EXPECT_EQ(labelText(f.app.backstage(), "noRecent"), "No recent files");

    const QString first = f.write("first.csv", "1\n");
    const QString second = f.write("second.csv", "2\n");
    addRecent(first);
    addRecent(second);
    f.app.run("backstage", "open");
    Backstage& view = f.app.backstage();
    QList<RecentRow*> rows = view.pageContent().findChildren<RecentRow*>();
    ASSERT_EQ(rows.size(), 2);
    // The newest addition comes first: `second` was added last and is row 0.
    EXPECT_EQ(rows[0]->path(), second);

    click(rows[0], Qt::RightButton);
    f.settle();
    EXPECT_TRUE(view.isVisible());
    // A right click removes the entry from the stored list as well as from the page, and the view
    // stays open.
    ASSERT_EQ(recentList().size(), 1u);
    rows = view.pageContent().findChildren<RecentRow*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(f.app.window().windowTitle(), "Book1 - Cellora");  // not opened

    click(rows[0]);
    // A left click opens the file and closes the view.
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(f.app.window().windowTitle(), "first.csv - Cellora");
}

TEST(Backstage, EscapeBackCloseAndTheCardsRunTheirOperations) {
    AppFixture f;
    Backstage& view = f.app.backstage();
    f.app.run("backstage");
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(f.app.gridWidget().hasFocus());

    f.app.run("backstage");
    click(view.sideBar().findChild<QWidget*>("back"));
    EXPECT_FALSE(view.isVisible());

    f.app.run("backstage", "new");
    click(view.pageContent().findChild<BackstageCard*>("Blank workbook"));
    EXPECT_FALSE(view.isVisible());
    // The blank workbook is not dirty, so no save prompt appears and it takes the next number,
    // Book2.
    EXPECT_EQ(f.app.window().windowTitle(), "Book2 - Cellora");

    f.app.run("backstage");
    click(view.sideBar().findChild<QWidget*>("close"));
    // Closing the document leaves a fresh workbook, numbered Book3.
    EXPECT_EQ(f.app.window().windowTitle(), "Book3 - Cellora");

    f.type(0, 0, "1");
    f.app.run("backstage", "saveAs");
    // Index 0 picks the file type; the first filter of the Cellora card's request is the Cellora
    // format.
    f.pick = [&](const FileDialogRequest&) { return PickedFile{f.path("as.cellora"), 0}; };
    click(view.pageContent().findChild<BackstageCard*>("Cellora Workbook (.cellora)"));
    EXPECT_EQ(f.fileDialogs.back().filters[0].name, "Cellora Workbook");
    EXPECT_EQ(f.app.window().windowTitle(), "as.cellora - Cellora");

    // "Save" is an action: the view closes and the document is written where it lives.
    f.type(1, 0, "2");
    f.app.run("backstage");
    click(view.sideBar().findChild<QWidget*>("save"));
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(f.app.doc.dirty);

    // Loading a workbook closes the view too.
    f.app.run("backstage");
    f.app.openPath(f.write("more.csv", "3\n"));
    EXPECT_FALSE(view.isVisible());
}

}  // namespace
}  // namespace cellora::testing
