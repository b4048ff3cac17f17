// Structural edits on a sheet of 1,000,000 cells: 100,000 rows of nine numbers (A..I) and one
// formula (J) that reads a block straddling the edit and cells of its own row,
// ‘SUM($A$1:$A$10)+Bn*Cn’. Every formula is rewritten by each edit below.
//
//   build-struct/bench/bench_structure_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <string>

#include "core/workbook.h"
#include "formula/structure.h"

using namespace cellora;

namespace {

constexpr int Rows = 100000;
constexpr int Cols = 10;

std::u16string u16(const std::string& s) {
    return asciiToU16(s);
}

void build(Workbook& wb) {
    Sheet& s = *wb.sheets()[0];
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Cols - 1; ++c) {
            wb.putRaw(s, cellKeyOf(r, c), CellRecord::ofValue(Value::number(r % 100 + c)));
        }
        const std::string row = std::to_string(r + 1);
        wb.putRaw(s, cellKeyOf(r, Cols - 1),
                  CellRecord::ofFormula(u16("SUM($A$1:$A$10)+B" + row + "*C" + row)));
    }
    wb.recalcAll();
}

// J of the last row, wherever the edit has put it, must still read its own row.
bool lastRowHolds(const Workbook& wb, int32_t row, int32_t col) {
    const Sheet& s = *wb.sheets()[0];
    const CellRecord* rec = s.get(row, col);
    const double b = (Rows - 1) % 100 + 1, c = (Rows - 1) % 100 + 2;
    return rec && rec->v == Value::number(45 + b * c);
}

// The edit is timed; its undo runs untimed so that each iteration starts from the same book, and
// so does dropping the redo entry (the edited state, a million cells of its own to free).
template <typename Edit>
void timeEdit(benchmark::State& state, Edit edit, int32_t row, int32_t col) {
    Workbook wb;
    build(wb);
    Sheet& s = *wb.sheets()[0];
    for (auto _ : state) {
        edit(wb, s);
        state.PauseTiming();
        if (!lastRowHolds(wb, row, col)) state.SkipWithError("wrong value after the edit");
        wb.undo();
        wb.clearHistory();
        state.ResumeTiming();
    }
}

void BM_InsertTenRowsNearTheTop(benchmark::State& state) {
    timeEdit(
        state, [](Workbook& wb, Sheet& s) { insertRows(wb, s, 4, 10); }, Rows + 9, Cols - 1);
}
BENCHMARK(BM_InsertTenRowsNearTheTop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoInsertTenRows(benchmark::State& state) {
    Workbook wb;
    build(wb);
    Sheet& s = *wb.sheets()[0];
    for (auto _ : state) {
        state.PauseTiming();
        insertRows(wb, s, 4, 10);
        state.ResumeTiming();
        wb.undo();
    }
    if (!lastRowHolds(wb, Rows - 1, Cols - 1)) state.SkipWithError("wrong value after undo");
    if (s.get(Rows - 1, Cols - 1)->formula() != u16("SUM($A$1:$A$10)+B100000*C100000")) {
        state.SkipWithError("formula not restored");
    }
}
BENCHMARK(BM_UndoInsertTenRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeleteTenRowsNearTheTop(benchmark::State& state) {
    timeEdit(
        state, [](Workbook& wb, Sheet& s) { deleteRows(wb, s, 10, 10); }, Rows - 11, Cols - 1);
}
BENCHMARK(BM_DeleteTenRowsNearTheTop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InsertColumnAtB(benchmark::State& state) {
    timeEdit(
        state, [](Workbook& wb, Sheet& s) { insertColumns(wb, s, 1, 1); }, Rows - 1, Cols);
}
BENCHMARK(BM_InsertColumnAtB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The parts of every edit that are not its own: the rebuilt index (here with every parse
// cached, which the edit's rewritten formulas are not) and the full recalculation.
void BM_RebuildDepsAlone(benchmark::State& state) {
    Workbook wb;
    build(wb);
    for (auto _ : state) wb.rebuildDeps();
}
BENCHMARK(BM_RebuildDepsAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecalcAllAlone(benchmark::State& state) {
    Workbook wb;
    build(wb);
    for (auto _ : state) wb.recalcAll();
}
BENCHMARK(BM_RecalcAllAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
BENCHMARK_MAIN();
