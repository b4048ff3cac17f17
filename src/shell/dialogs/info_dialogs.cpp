// Workbook Statistics and About.

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "core/workbook.h"
#include "shell/app.h"
#include "shell/dialogs/dialogs.h"
#include "shell/dialogs/form.h"
#include "shell/main_window.h"
#include "shell/selection_stats.h"
#include "shell/widgets/dialog.h"

namespace cellora {

namespace {

// Used for the fact names in the left column of the statistics grid.
QLabel* boldLabel(const QString& text) {
    QLabel* label = plainLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

void statsCommand(App& app, const QVariant&) {
    const Workbook& wb = app.wb();
    int64_t cells = 0, formulas = 0;
    std::vector<std::pair<QString, int64_t>> perSheet;
    for (const Sheet* sheet : wb.sheets()) {
        int64_t here = 0;
        // A cell counts as data when it has a formula or a non-blank value, so a formula whose
        // value is blank still counts; a blank record without a formula is skipped.
        sheet->cells.forEach([&](int32_t, int32_t, const CellRecord& rec) {
            if (!rec.hasFormula() && rec.v.isBlank()) return;
            ++here;
            if (rec.hasFormula()) ++formulas;
        });
        // Each sheet's count is added to the total, so the total always equals the sum of the
        // per-sheet lines.
        cells += here;
        perSheet.emplace_back(QString::fromStdU16String(sheet->name), here);
    }
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    auto* grid = new QWidget;
    auto* rows = new QGridLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    const std::pair<QString, QString> facts[] = {
        {QStringLiteral("Sheets:"), QString::number(wb.sheets().size())},
        {QStringLiteral("Cells with data:"), usCount(cells)},
        {QStringLiteral("Formulas:"), usCount(formulas)},
        {QStringLiteral("Names:"), QString::number(wb.names().size())},
    };
    int line = 0;
    // line advances once per fact, which puts each label in column 0 and its value in column 1 of
    // the same grid row.
    for (const auto& [label, value] : facts) {
        rows->addWidget(boldLabel(label), line, 0);
        QLabel* shown = plainLabel(value);
        // The value label is named after its fact text, colon included, so automation can find the
        // formula count as the label named "Formulas:".
        shown->setObjectName(label);
        rows->addWidget(shown, line++, 1);
    }
    column->addWidget(grid);
    QGroupBox* sheets = fieldset(QStringLiteral("Per sheet"));
    // One line per sheet, in the order wb.sheets() returns them. The name is held at 140 pixels so
    // the counts line up, and the count text is followed by " cells".
    for (const auto& [name, count] : perSheet) {
        QLabel* label = plainLabel(name);
        label->setFixedWidth(140);
        sheets->layout()->addWidget(
            formRow(QString(), {label, plainLabel(usCount(count) + QStringLiteral(" cells"))}));
    }
    column->addWidget(sheets);

    DialogOptions options;
    options.title = QStringLiteral("Workbook Statistics");
    options.width = 360;
    options.content = body;
    // The only button has an empty action; it just dismisses the dialog.
    options.buttons = {{QStringLiteral("Close"), true, {}}};
    showDialog(&app.window(), std::move(options));
}

// Shows static text only; nothing about the workbook is read.
void aboutCommand(App& app, const QVariant&) {
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    QLabel* heading = plainLabel(QStringLiteral("Cellora 0.1"));
    QFont font = heading->font();
    // A pixel size, rather than a point size, sets the heading's height directly.
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    QLabel* text = plainLabel(
        QStringLiteral("A small, fast, offline spreadsheet for the desktop.\n\n"
                       "Cellora never connects to the internet and collects no data. \n\n"
                       "Built in C++ with Qt, ICU, zlib and RapidJSON."));
    text->setWordWrap(true);
    column->addWidget(text);

    DialogOptions options;
    options.title = QStringLiteral("About Cellora");
    options.width = 380;
    options.content = body;
    options.buttons = {{QStringLiteral("OK"), true, {}}};
    showDialog(&app.window(), std::move(options));
}

}  // namespace cellora
