// Row Height and Column Width.

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

#include "core/workbook.h"
#include "grid/grid.h"
#include "shell/app.h"
#include "shell/dialogs/dialogs.h"
#include "shell/dialogs/form.h"
#include "shell/main_window.h"
#include "shell/widgets/dialog.h"

namespace cellora {

namespace {

// The largest sizes the workbook files carry: 409 points of height, 255 characters of width.
constexpr double MaxRowPoints = 409;
constexpr double MaxColChars = 255;
// Caps on one change: a row selection from 0 to 500000 sets rows 0 to 100000 only. Columns stop
// after 2001.
constexpr int32_t RowsAtOnce = 100000;
constexpr int32_t ColsAtOnce = 2000;

// Rounds to two places and prints with no trailing zeros: 15.004 shows "15" and 8.4285 shows
// "8.43".
QString twoDecimals(double v) {
    return QString::number(std::round(v * 100) / 100, 'g', 12);
}

void openSize(App& app, bool rows) {
    Sheet& sheet = app.sheet();
    const CellAddress at = app.activeCell();
    // Sizes are kept in pixels. Rows show points at 0.75 per pixel, so 20 px gives 15 pt. Columns
    // show (px - 5) / 7 characters, so 64 px gives 8.43, clamped at 0 for narrow columns.
    const double start =
        rows ? sheet.rows.size(at.r) * 0.75 : std::max(0.0, (sheet.cols.size(at.c) - 5) / 7);
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    QLineEdit* field = textField(QStringLiteral("size"), twoDecimals(start), 100);
    QLabel* error = errorLine();
    column->addWidget(formRow(
        rows ? QStringLiteral("Row height (pt):") : QStringLiteral("Column width:"), {field}));
    column->addWidget(error);

    DialogOptions options;
    options.title = rows ? QStringLiteral("Row Height") : QStringLiteral("Column Width");
    options.width = 280;
    options.content = body;
    options.buttons = {
        {QStringLiteral("OK"), true,
         [&app, rows, field, error] {
             bool ok = false;
             // Every path that changes nothing returns true; only a change applied below returns
             // false.
             const double value = field->text().trimmed().toDouble(&ok);
             // A number too large to hold (1e999) reads as infinite: it is out of range too.
             if (!ok && !std::isinf(value)) return true;
             // Infinite, negative and oversized values all get the same message.
             if (!std::isfinite(value) || value < 0 ||
                 value > (rows ? MaxRowPoints : MaxColChars)) {
                 error->setText(rows ? QStringLiteral("Enter a row height from 0 to 409.")
                                     : QStringLiteral("Enter a column width from 0 to 255."));
                 return true;
             }
             Sheet& target = app.sheet();
             const Rect r = app.selRect();
             app.wb().transact(
                 rows ? u"Row height" : u"Column width",
                 [&] {
                     if (rows) {
                         // Points back to pixels: 15 pt becomes 20 px.
                         const double px = std::round(value / 0.75);
                         for (int32_t i = r.r1; i <= std::min(r.r2, r.r1 + RowsAtOnce); ++i)
                             target.rows.set(i, px);
                     } else {
                         // Characters back to pixels: 8.43 becomes round(64.01) = 64 px. A width
                         // of 0 is stored as 0 px rather than the 5 px the formula would give.
                         const double px = value == 0 ? 0 : std::round(value * 7 + 5);
                         for (int32_t i = r.c1; i <= std::min(r.c2, r.c1 + ColsAtOnce); ++i)
                             target.cols.set(i, px);
                     }
                 },
                 true);
             // The scroll position is clamped since the new sizes can change how far the sheet
             // extends.
             app.grid().clampScroll();
             app.grid().invalidate();
             return false;
         }},
        {QStringLiteral("Cancel"), false, {}},
    };
    showDialog(&app.window(), std::move(options));
}

}  // namespace

void rowHeightCommand(App& app, const QVariant&) {
    openSize(app, true);
}

void colWidthCommand(App& app, const QVariant&) {
    openSize(app, false);
}

}  // namespace cellora
