/*
 * Checks the main window: it opens frameless at 1280 × 800 with one empty sheet, its title bar
 * buttons and a double-click switch maximizing, and dragging the title bar or an edge moves and
 * resizes it through the program's own pointer handling. OpenPathTest opens files through openPath
 * with a Host rooted in a temporary directory, and it checks the window title and the message
 * returned on failure. The geometry and mouse tests show the window and wait until it is exposed
 * before measuring or clicking. A last test checks the startup identity, the bundled fonts and the
 * icon.
 */
#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "app/startup.h"
#include "shell/title_bar.h"
#include "grid/grid_widget.h"
#include "host/host.h"
#include "io/file_formats.h"

namespace cellora {
namespace {

TEST(MainWindow, StartsFramelessAtItsSizeWithAFreshWorkbook) {
    MainWindow w;
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.size(), QSize(1280, 800));
    EXPECT_EQ(w.minimumSize(), QSize(720, 420));
    EXPECT_EQ(w.windowTitle(), "Book1 - Cellora");
    EXPECT_EQ(w.titleBar().title(), "Book1 - Cellora");
    ASSERT_EQ(w.workbook().sheets().size(), 1u);
    EXPECT_EQ(w.sheet().name, u"Sheet1");

    // The children's geometry is only checked once the window is shown and exposed, when its
    // layout has been applied.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The title bar is 32 pixels high across the top, and the grid takes the remaining 800 − 32 =
    // 768; the close button is the rightmost 46 pixels, starting at x = 1234.
    EXPECT_EQ(w.titleBar().geometry(), QRect(0, 0, 1280, 32));
    EXPECT_EQ(w.gridWidget().geometry(), QRect(0, 32, 1280, 768));
    EXPECT_EQ(w.titleBar().closeButton().geometry(), QRect(1280 - 46, 0, 46, 32));
    EXPECT_EQ(w.titleBar().minimizeButton().toolTip(), "Minimize");
    EXPECT_EQ(w.titleBar().maximizeButton().toolTip(), "Maximize");
    EXPECT_EQ(w.titleBar().closeButton().toolTip(), "Close");
}

TEST(MainWindow, WindowButtonsAndDoubleClickDriveTheWindow) {
    MainWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    WindowButton& maximize = w.titleBar().maximizeButton();

    QTest::mouseClick(&maximize, Qt::LeftButton);
    EXPECT_TRUE(w.isMaximized());
    // The same button becomes the restore button once the window is maximized, with tooltip and
    // kind changed to match.
    EXPECT_EQ(maximize.kind(), WindowButton::Kind::Restore);
    EXPECT_EQ(maximize.toolTip(), "Restore Down");

    QTest::mouseClick(&maximize, Qt::LeftButton);
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(maximize.toolTip(), "Maximize");

    // The double-click lands at x = 400, well left of the window buttons at the right end, so it
    // hits the bar itself.
    QTest::mouseDClick(&w.titleBar(), Qt::LeftButton, {}, QPoint(400, 16));
    EXPECT_TRUE(w.isMaximized());
    QTest::mouseDClick(&w.titleBar(), Qt::LeftButton, {}, QPoint(400, 16));
    EXPECT_FALSE(w.isMaximized());

    QTest::mouseClick(&w.titleBar().closeButton(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

// The offscreen platform moves and resizes no window for the program, so these take the
// program's own way, which follows the pointer.
TEST(MainWindow, DraggingTheTitleBarMovesTheWindow) {
    MainWindow w;
    w.move(100, 100);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QPoint before = w.pos();
    QTest::mousePress(&w.titleBar(), Qt::LeftButton, {}, QPoint(400, 16));
    QTest::mouseMove(&w.titleBar(), QPoint(450, 40));
    QTest::mouseRelease(&w.titleBar(), Qt::LeftButton, {}, QPoint(450, 40));
    // Press at (400, 16) and release at (450, 40) move the pointer by (50, 24), and the window
    // moves by the same amount.
    EXPECT_EQ(w.pos(), before + QPoint(50, 24));
}

TEST(MainWindow, EdgesResizeDownToTheMinimum) {
    MainWindow w;
    w.move(100, 100);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QWindow* handle = w.windowHandle();

    // Hovering the band shows the resize cursor; leaving it gives the grid its own back.
    QTest::mouseMove(handle, QPoint(1278, 400));
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(handle, QPoint(2, 797));
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeBDiagCursor);
    QTest::mouseMove(handle, QPoint(600, 400));
    EXPECT_EQ(handle->cursor().shape(), w.gridWidget().cursor().shape());

    // The right edge, dragged 100 pixels inwards.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1278, 400));
    QTest::mouseMove(handle, QPoint(1178, 400));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(1178, 400));
    // 1280 − 100 = 1180 wide; the left edge, and so the position, stays where it was.
    EXPECT_EQ(w.size(), QSize(1180, 800));
    EXPECT_EQ(w.pos(), QPoint(100, 100));

    // The top-left corner, dragged far inwards: the window stops at its minimum size and keeps
    // its bottom-right corner.
    const QRect before = w.geometry();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 1));
    // From (1, 1) to (1000, 700) would leave about 181 × 101 pixels, far below the 720 × 420
    // minimum set at construction, so the size stops there.
    QTest::mouseMove(handle, QPoint(1000, 700));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(100, 100));  // inside the smaller window
    EXPECT_EQ(w.size(), QSize(720, 420));
    EXPECT_EQ(w.geometry().bottomRight(), before.bottomRight());
}

// Members are built in declaration order, so dir exists before host takes its data path inside it.
// The window starts with the fresh Book1 workbook.
class OpenPathTest : public ::testing::Test {
  protected:
    QString write(const QString& name, const std::string& bytes) const {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, since a helper that returns a value cannot use ASSERT; a
        // failed open is recorded and the path is still returned.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    QTemporaryDir dir;
    Host host{{"cellora"}, dir.filePath("data")};
    MainWindow w;
};

TEST_F(OpenPathTest, OpensACsvFileAndTitlesTheWindowWithItsName) {
    const QString path = write("Budget.CSV", "Item,Cost\nRent,1200\n");
    // An empty string from openPath means success. The upper-case .CSV extension is still read as
    // CSV.
    EXPECT_EQ(w.openPath(host, path), "");
    // Row 0 holds the header line Item,Cost, so the first data row is row 1; 1200 arrives as a
    // number, not text.
    EXPECT_EQ(w.workbook().getValue(w.sheet(), 1, 0).asText(), u"Rent");
    EXPECT_EQ(w.workbook().getValue(w.sheet(), 1, 1).asNumber(), 1200);
    EXPECT_EQ(w.windowTitle(), "Budget.CSV - Cellora");
    EXPECT_EQ(w.titleBar().title(), "Budget.CSV - Cellora");
}

TEST_F(OpenPathTest, ANativeFileShowsItsOwnActiveSheet) {
    Workbook book;
    Sheet& second = book.addSheet(u"Totals");
    book.setValue(second, 0, 0, Value::number(42));
    // The workbook is written with 1 where its sheet at index 1 is Totals, and the opened window
    // shows Totals rather than the first sheet.
    const QString path = write("plan.cellora", fileBytes(book, 1, FileKind::Cellora));
    EXPECT_EQ(w.openPath(host, path), "");
    EXPECT_EQ(w.sheet().name, u"Totals");
    EXPECT_EQ(w.workbook().getValue(w.sheet(), 0, 0).asNumber(), 42);
}

// A failed open returns a fixed first sentence, a blank line and the cause. For a missing file the
// cause is the operating system's error text. The window keeps the very same Workbook object and
// its title.
TEST_F(OpenPathTest, AFailureGivesTheMessageAndKeepsTheOpenWorkbook) {
    const Workbook* before = &w.workbook();
    const QString broken = write("broken.xlsx", "this is not a zip archive");
    const QString message = w.openPath(host, broken);
    EXPECT_TRUE(message.startsWith("Sorry, Cellora couldn't open broken.xlsx.\n\n"))
        << message.toStdString();
    EXPECT_GT(message.size(), QString("Sorry, Cellora couldn't open broken.xlsx.\n\n").size());

    EXPECT_EQ(
        w.openPath(host, dir.filePath("missing.csv")),
        "Sorry, Cellora couldn't open missing.csv.\n\nNo such file or directory (os error 2)");
    EXPECT_EQ(&w.workbook(), before);
    EXPECT_EQ(w.windowTitle(), "Book1 - Cellora");
}

TEST(Startup, IdentityFontsAndIcon) {
    setApplicationIdentity();
    EXPECT_EQ(QCoreApplication::applicationName(), "Cellora");
    EXPECT_EQ(QCoreApplication::applicationVersion(), "0.2.1");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "app.cellora.desktop");

    EXPECT_EQ(loadBundledFonts(), 4);  // the four Carlito faces travel inside the executable

    const QIcon icon = applicationIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    // The mark is drawn: its middle is not transparent.
    EXPECT_GT(qAlpha(icon.pixmap(32, 32).toImage().pixel(16, 16)), 0);
}

}  // namespace
}  // namespace cellora
