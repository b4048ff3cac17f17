// The controller's refresh after a selection change, and the status bar's statistics, over a
// workbook of 1,000,000 cells, on the offscreen platform with the real window and chrome.
//
//   BM_RefreshAfterSelection  the active cell moves, then one refreshAll (name box, formula bar,
//                             statistics, quick access toolbar, repaint request)
//   BM_StatsWholeColumn       the statistics of a whole column of 1,000,000 numbers
//   BM_StatsWholeSheet        the statistics of a whole-sheet selection (2^34 cells) over the same

#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/workbook.h"
#include "grid/grid.h"
#include "host/host.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/selection_stats.h"

namespace {

using namespace cellora;

// 100,000 rows of ten columns: numbers, and text in every fifth column.
std::unique_ptr<Workbook> millionCells() {
    auto wb = std::make_unique<Workbook>();
    Sheet& sheet = *wb->sheets().front();
    for (int32_t c = 0; c < 10; ++c) {
        for (int32_t r = 0; r < 100000; ++r) {
            const Value v = c % 5 == 4 ? Value::text(u"label") : Value::number(r * 1.5 + c);
            wb->putRaw(sheet, cellKeyOf(r, c), CellRecord::ofValue(v));
        }
    }
    sheet.recomputeBounds();
    return wb;
}

std::unique_ptr<Workbook> millionNumbersInAColumn() {
    auto wb = std::make_unique<Workbook>();
    Sheet& sheet = *wb->sheets().front();
    for (int32_t r = 0; r < 1000000; ++r)
        wb->putRaw(sheet, cellKeyOf(r, 0), CellRecord::ofValue(Value::number(r % 977)));
    sheet.recomputeBounds();
    return wb;
}

void BM_RefreshAfterSelection(benchmark::State& state) {
    const Host host({QStringLiteral("bench")}, QString());
    App app(host);
    app.loadWorkbook(millionCells(), 0, DocRecord{});
    app.window().show();
    QApplication::processEvents();
    int32_t r = 0;
    for (auto _ : state) {
        r = (r + 7919) % 100000;
        app.grid().select(r, r % 10);
        app.refreshAll();
    }
}
BENCHMARK(BM_RefreshAfterSelection)->Unit(benchmark::kMillisecond);

void BM_StatsWholeColumn(benchmark::State& state) {
    const auto wb = millionNumbersInAColumn();
    const Sheet& sheet = *wb->sheets().front();
    for (auto _ : state) {
        benchmark::DoNotOptimize(selectionStats(sheet, {Rect{0, 0, MaxRows - 1, 0}}));
    }
}
BENCHMARK(BM_StatsWholeColumn)->Unit(benchmark::kMillisecond);

void BM_StatsWholeSheet(benchmark::State& state) {
    const auto wb = millionNumbersInAColumn();
    const Sheet& sheet = *wb->sheets().front();
    for (auto _ : state) {
        benchmark::DoNotOptimize(selectionStats(sheet, {Rect{0, 0, MaxRows - 1, MaxCols - 1}}));
    }
}
BENCHMARK(BM_StatsWholeSheet)->Unit(benchmark::kMillisecond);

}  // namespace
