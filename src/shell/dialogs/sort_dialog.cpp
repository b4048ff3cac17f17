// The Sort dialog: up to eight levels over the range, with the header row guessed.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/workbook.h"
#include "format/number_format.h"
#include "grid/grid.h"
#include "shell/app.h"
#include "shell/data_commands.h"
#include "shell/dialogs/dialogs.h"
#include "shell/dialogs/form.h"
#include "shell/main_window.h"
#include "shell/widgets/dialog.h"
#include "tools/sort.h"

namespace cellora {

namespace {

// addLevel refuses a ninth level.
constexpr int MaxLevels = 8;

// columns, orders and rows are parallel: index i holds level i's column box, order box and row
// widget. range is fixed when the dialog opens.
struct SortForm {
    SortForm(App& a, const Rect& r) : app(a), range(r) {}
    App& app;
    Rect range;
    QCheckBox* header = nullptr;
    QVBoxLayout* levels = nullptr;
    std::vector<QComboBox*> columns;
    std::vector<QComboBox*> orders;
    std::vector<QWidget*> rows;

    // With headers on, the header row's displayed text names the column; an empty header cell
    // falls back to "Column " plus the letters.
    QString columnName(int32_t c) const {
        if (header->isChecked()) {
            const CellRecord* cell = app.sheet().get(range.r1, c);
            const QString text = QString::fromStdU16String(displayText(app.wb(), cell));
            if (!text.isEmpty()) return text;
        }
        return QStringLiteral("Column ") + QString::fromStdU16String(columnLetters(c));
    }

    void fillColumns(QComboBox* box, int32_t chosen) const {
        box->clear();
        // Each item stores its absolute column, so the index is the offset: with range.c1 = 2,
        // column 4 is item 2.
        for (int32_t c = range.c1; c <= range.c2; ++c) box->addItem(columnName(c), c);
        box->setCurrentIndex(chosen - range.c1);
    }

    // Every level starts as a pick of column col in the given order; beyond MaxLevels the call
    // does nothing.
    void addLevel(int32_t col, bool asc) {
        if (int(rows.size()) >= MaxLevels) return;
        auto* column = new QComboBox;
        // Numbered by position, so level 0's boxes are "column0" and "order0".
        column->setObjectName(QStringLiteral("column%1").arg(rows.size()));
        fillColumns(column, col);
        auto* order = new QComboBox;
        order->setObjectName(QStringLiteral("order%1").arg(rows.size()));
        order->addItems({QStringLiteral("A to Z / Smallest to Largest"),
                         QStringLiteral("Z to A / Largest to Smallest")});
        order->setCurrentIndex(asc ? 0 : 1);
        // Only the first level reads "Sort by".
        QWidget* row = formRow(rows.empty() ? QStringLiteral("Sort by") : QStringLiteral("Then by"),
                               {column, order});
        levels->addWidget(row);
        columns.push_back(column);
        orders.push_back(order);
        rows.push_back(row);
    }

    void removeLevel() {
        // At least one level always stays.
        if (rows.size() <= 1) return;
        delete rows.back();
        rows.pop_back();
        columns.pop_back();
        orders.pop_back();
    }

    void relabel() {
        // Rebuilds each list after the header box is toggled, keeping its picked column by its
        // stored number.
        for (QComboBox* box : columns) fillColumns(box, box->currentData().toInt());
    }

    std::vector<SortLevel> chosen() const {
        std::vector<SortLevel> out;
        for (std::size_t i = 0; i < columns.size(); ++i)
            out.push_back({columns[i]->currentData().toInt(), orders[i]->currentIndex() == 0});
        return out;
    }
};

}  // namespace

void sortDialogCommand(App& app, const QVariant&) {
    Rect range = app.selRect();
    // A single cell sorts the region around the active cell.
    if (range.r1 == range.r2 && range.c1 == range.c2) {
        const CellAddress at = app.activeCell();
        range = currentRegion(app.sheet(), at.r, at.c);
    }
    // Even a region can be one row high; a single row has nothing to sort.
    if (range.r1 == range.r2) {
        showMessage(&app.window(), QStringLiteral("Cellora"),
                    QStringLiteral("Select a range of cells that has more than one row to sort."));
        return;
    }
    auto form = std::make_shared<SortForm>(app, range);
    QBoxLayout* column = nullptr;
    QWidget* body = formBody(&column);
    auto* add = new QPushButton(QStringLiteral("Add Level"));
    auto* remove = new QPushButton(QStringLiteral("Delete Level"));
    add->setObjectName(QStringLiteral("addLevel"));
    remove->setObjectName(QStringLiteral("deleteLevel"));
    form->header = new QCheckBox(QStringLiteral("My data has headers"));
    form->header->setObjectName(QStringLiteral("headers"));
    // The header box starts from a guess about the range, and the user can change it.
    form->header->setChecked(guessHeaders(app.wb(), app.sheet(), range));
    auto* top = new QWidget;
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(add);
    topRow->addWidget(remove);
    topRow->addStretch(1);
    topRow->addWidget(form->header);
    column->addWidget(top);
    auto* levelBox = new QWidget;
    form->levels = new QVBoxLayout(levelBox);
    form->levels->setContentsMargins(0, 0, 0, 0);
    column->addWidget(levelBox);

    const CellAddress at = app.activeCell();
    // The first level sorts on the active cell's column when it lies inside the range; otherwise
    // it uses the first column.
    form->addLevel(at.c >= range.c1 && at.c <= range.c2 ? at.c : range.c1, true);
    QObject::connect(add, &QPushButton::clicked, add,
                     [form] { form->addLevel(form->range.c1, true); });
    QObject::connect(remove, &QPushButton::clicked, remove, [form] { form->removeLevel(); });
    QObject::connect(form->header, &QCheckBox::toggled, form->header, [form] { form->relabel(); });

    DialogOptions options;
    options.title = QStringLiteral("Sort");
    options.width = 560;
    options.content = body;
    options.buttons = {{QStringLiteral("OK"), true,
                        [form] {
                            // Sorts by the levels in order, with the header flag deciding whether
                            // the first row stays put.
                            sortWith(form->app, form->chosen(), form->header->isChecked(),
                                     form->range);
                            return false;
                        }},
                       {QStringLiteral("Cancel"), false, {}}};
    showDialog(&app.window(), std::move(options));
}

}  // namespace cellora
