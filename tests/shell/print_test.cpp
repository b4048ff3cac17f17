// Printing the active sheet: what the print table holds, the notices, and the PDF that "Print
// to File (PDF)" makes of it.

#include <gtest/gtest.h>

#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/workbook.h"
#include "shell/print/print_job.h"
#include "shell/print/print_table.h"
#include "shell/widgets/notice.h"
#include "tests/shell/app_fixture.h"

namespace cellora::testing {
namespace {

// The returned function sends the print to a PDF file on A4 instead of a printer and returns true.
// The path is captured by value, so the function can outlive the caller's string.
std::function<bool(QPrinter&)> toPdf(const QString& path) {
    return [path](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    };
}

int pageCount(const std::string& pdf) {
    // The [^s] after /Page skips the /Pages tree node, so only page objects are counted. Latin-1
    // maps each byte to one character, so binary streams cannot break the match; the static regex
    // is compiled once.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    int n = 0;
    auto it = page.globalMatch(QString::fromLatin1(pdf.data(), qsizetype(pdf.size())));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// The PDF's text through poppler's pdftotext, or nothing when it is not installed.
std::optional<QString> pdfText(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return std::nullopt;
    QProcess run;
    // -layout keeps the text in its printed columns, and "-" makes pdftotext write to standard
    // output, which is read back after at most a 20-second wait.
    run.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    run.waitForFinished(20000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

void printAndWait(AppFixture& f) {
    // The print is known to have gone through the dialog step when the fixture's printDialogs
    // counter grows, which the wait polls for up to 2 seconds.
    const int before = f.printDialogs;
    f.app.run("print");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.printDialogs > before; }, 2000));
}

// Cell (0, 299) gives 300 columns of data but the table keeps 201; cell (9, 0) gives 10 rows,
// under the limit, so cutRows is 0. The cell at (1999, 999) then caps the rows at 1492. A sheet
// with no values gives no table at all.
TEST(PrintTable, LimitsColumnsRowsAndCellsAndLeavesHiddenOnesOut) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    wb.setValue(s, 0, 299, Value::number(1));
    wb.setValue(s, 9, 0, Value::number(2));
    PrintPlan wide = buildPrintTable(wb, s, false);
    ASSERT_TRUE(wide.table);
    EXPECT_EQ(wide.table->cols.size(), 201u);
    EXPECT_EQ(wide.table->rows.size(), 10u);
    EXPECT_FALSE(wide.cutRows);

    wb.setValue(s, 1999, 999, Value::number(3));
    PrintPlan tall = buildPrintTable(wb, s, false);
    EXPECT_EQ(tall.table->rows.size(), 1492u);  // floor(300,000 / 201)
    EXPECT_EQ(tall.cutRows, 1492);

    Workbook small;
    Sheet& t = *small.sheets()[0];
    small.setValue(t, 0, 0, Value::text(u"left"));
    small.setValue(t, 0, 1, Value::text(u"hidden"));
    small.setValue(t, 0, 2, Value::number(5));
    small.setValue(t, 1, 0, Value::text(u"merged"));
    t.cols.set(1, 0);
    t.merges.push_back({1, 0, 2, 2});
    small.setValue(t, 2, 2, Value::text(u"covered"));
    // The third argument turns gridlines on. With column 1 hidden, the merge over rows 1–2 and
    // columns 0–2 spans the two visible columns 0 and 2, and the value at (2, 2) inside it is not
    // printed.
    const PrintPlan plan = buildPrintTable(small, t, true);
    ASSERT_TRUE(plan.table);
    EXPECT_TRUE(plan.table->gridlines);
    EXPECT_EQ(plan.table->cols, (std::vector<int32_t>{0, 2}));
    QStringList texts;
    for (const PrintCell& c : plan.table->cells) texts << c.text;
    EXPECT_EQ(texts, (QStringList{"left", "5", "merged"}));
    const PrintCell& merged = plan.table->cells[2];
    EXPECT_EQ(merged.rowSpan, 2);
    EXPECT_EQ(merged.colSpan, 2);                              // the hidden column takes no place
    EXPECT_TRUE(plan.table->cells[1].align & Qt::AlignRight);  // numbers to the right
    EXPECT_TRUE(plan.table->cells[0].align & Qt::AlignLeft);

    Workbook empty;
    EXPECT_FALSE(buildPrintTable(empty, *empty.sheets()[0], false).table);
}

TEST(Printing, NoticesForAnEmptySheetAndForRowsLeftOut) {
    AppFixture f;
    // A zero dialog delay lets the print run without waiting before the dialog step.
    f.app.printJob().timings.dialogDelayMs = 0;
    f.app.run("print");
    EXPECT_EQ(currentToast(&f.app.window()), "There is nothing to print on this sheet.");
    f.type(1999, 999, "far");
    printAndWait(f);  // cancelled
    // The far cell forces the row limit, and after the cancelled dialog the job holds no table.
    EXPECT_EQ(currentToast(&f.app.window()), "Only the first 1,492 rows are printed.");
    EXPECT_FALSE(f.app.printJob().hasTable());
}

TEST(Printing, PrintToPdfHoldsTheSheetsValuesOnThreeA4Pages) {
    AppFixture f;
    f.app.printJob().timings.dialogDelayMs = 0;
    // 140 rows of 20 pixels: 2,800 pixels, where an A4 page less 0.6-inch margins takes 1,007.
    for (int32_t r = 0; r < 140; ++r) f.type(r, 0, QStringLiteral("Row %1").arg(r + 1));
    f.type(0, 1, "1234.5");
    f.type(1, 1, "=B1*2");
    const QString pdf = f.path("sheet.pdf");
    f.print = toPdf(pdf);
    printAndWait(f);
    const std::string bytes = f.read(pdf);
    // rfind from position 0 only matches at the start, so this checks the file begins with the
    // %PDF header.
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
    EXPECT_EQ(pageCount(bytes), 3);
    const std::optional<QString> text = pdfText(pdf);
    // Page count and header are already checked by now; only the text checks depend on the tool.
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    for (const char* value : {"Row 1", "1234.5", "2469", "Row 50", "Row 140"})
        EXPECT_TRUE(text->contains(QString::fromUtf8(value))) << value;
    EXPECT_FALSE(text->simplified().split(u' ').contains("B")) << "no headings without gridlines";
}

TEST(Printing, GridlinesPrintHeadingsAndLandscapeTurnsThePage) {
    AppFixture f;
    f.app.printJob().timings.dialogDelayMs = 0;
    f.type(0, 0, "alpha");
    f.type(2, 3, "delta");
    // Gridlines also print the headings, so with values at (0, 0) and (2, 3) the words A to D and
    // 1 to 3 must appear.
    f.app.run("printGridlines");
    f.app.run("orientation", "landscape");
    const QString pdf = f.path("grid.pdf");
    f.print = toPdf(pdf);
    printAndWait(f);
    const std::string bytes = f.read(pdf);
    EXPECT_EQ(pageCount(bytes), 1);
    // A4 landscape: the media box is wider than high.
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const auto m = box.match(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());
    const std::optional<QString> text = pdfText(pdf);
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text->contains("alpha"));
    EXPECT_TRUE(text->contains("delta"));
    const QStringList words = text->simplified().split(u' ');
    for (const char* heading : {"A", "B", "C", "D", "1", "2", "3"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(heading))) << heading;
}

// The callback waits 150 ms, longer than the 20 given in the timings, yet the table must still
// exist while the dialog is open, and it is gone once the print is done.
TEST(Printing, TheTablesTimerStartsOnlyAfterTheDialogReturns) {
    AppFixture f;
    f.app.printJob().timings = {0, 20};
    f.type(0, 0, "still here");
    const QString pdf = f.path("late.pdf");
    f.print = [&](QPrinter& printer) {
        QTest::qWait(150);  // the user takes longer than the table's time in the dialog
        EXPECT_TRUE(f.app.printJob().hasTable());
        return toPdf(pdf)(printer);
    };
    printAndWait(f);
    EXPECT_EQ(pageCount(f.read(pdf)), 1);
    EXPECT_FALSE(f.app.printJob().hasTable());
    const std::optional<QString> text = pdfText(pdf);
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text->contains("still here")) << text->toStdString();
}

}  // namespace
}  // namespace cellora::testing
