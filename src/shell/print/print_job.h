#pragma once
// Printing the active sheet: the print table is built, the print dialog (QPrintDialog) opens
// 50 ms later, and the table is laid out on the pages of the printer the user chose ("Print to
// File (PDF)" among them), down the rows and then across the columns, every page with the
// chosen orientation and 0.6-inch margins. The table is dropped when printing finishes, or
// 120,000 ms after the dialog has returned at the latest; the time starts only then, however
// long the dialog stays open.

#include <QObject>
#include <functional>
#include <memory>

class QPrinter;
class QTimer;
class QWidget;

namespace cellora {

class App;
struct PrintTable;

struct PrintTimings {
    int dialogDelayMs = 50;
    int tableLifeMs = 120000;
};

class PrintJob : public QObject {
    Q_OBJECT
  public:
    explicit PrintJob(App& app);
    ~PrintJob() override;

    PrintTimings timings;

    void printSheet();
    bool hasTable() const noexcept { return table_ != nullptr; }

  private:
    void openDialog();

    App& app_;
    std::unique_ptr<PrintTable> table_;
    QTimer* dropTimer_;
};

// Lays the table out on pages and paints them; gives the number of pages.
int paintPrintTable(const PrintTable& table, QPrinter& printer);

// Shows the print dialog for `printer`; true when the user chose to print.
bool askPrint(QWidget* window, QPrinter& printer);
// While installed, the print dialog asks the responder instead of opening: it may set the
// printer up (a PDF file, a paper size) and answers whether to print.
using PrintResponder = std::function<bool(QPrinter&)>;
void setPrintResponder(PrintResponder responder);

}  // namespace cellora
