// Recalculation: a full pass over 100,000 formulas (arithmetic and SUM over short ranges), the
// same pass when the order of evaluation must be worked out afresh, the rebuild of the
// dependency index, and one edit at the head of a 100,000-cell chain of formulas.
//
//   build/bench/bench_recalc_bench

#include <benchmark/benchmark.h>

#include "core/workbook.h"

using namespace cellora;

namespace {

constexpr int Rows = 100000;

std::u16string u16(const std::string& s) { return asciiToU16(s); }

// Column A holds numbers; B and C hold 50,000 formula rows each kind.
void buildMixed(Workbook& wb) {
    Sheet& s = *wb.sheets()[0];
    for (int r = 0; r < Rows; ++r) {
        wb.putRaw(s, cellKeyOf(r, 0), CellRecord::ofValue(Value::number(r % 97)));
    }
    for (int r = 0; r < Rows; ++r) {
        const std::string row = std::to_string(r + 1);
        const std::string below = std::to_string(std::min(r + 5, Rows));
        std::u16string f = (r % 2 == 0) ? u16("A" + row + "*2+A" + below + "-1")
                                        : u16("SUM(A" + row + ":A" + below + ")");
        wb.putRaw(s, cellKeyOf(r, 1), CellRecord::ofFormula(f));
    }
}

void BM_FullRecalc100kFormulas(benchmark::State& state) {
    Workbook wb;
    buildMixed(wb);
    wb.recalcAll();
    for (auto _ : state) wb.recalcAll();
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_FullRecalc100kFormulas)->Unit(benchmark::kMillisecond);

// The same pass after one formula was rewritten: the order of evaluation is worked out afresh
// (it is kept between passes only while no formula changes), so this is the cost of the first
// pass after a load or an edit of formulas.
void BM_FullRecalcAfterFormulaEdit(benchmark::State& state) {
    Workbook wb;
    buildMixed(wb);
    Sheet& s = *wb.sheets()[0];
    wb.recalcAll();
    for (auto _ : state) {
        state.PauseTiming();
        wb.putRaw(s, cellKeyOf(0, 1), CellRecord::ofFormula(u"A1*2+A5-1"));
        state.ResumeTiming();
        wb.recalcAll();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_FullRecalcAfterFormulaEdit)->Unit(benchmark::kMillisecond);

void BM_RebuildDependencyIndex(benchmark::State& state) {
    Workbook wb;
    buildMixed(wb);
    for (auto _ : state) wb.rebuildDeps();
}
BENCHMARK(BM_RebuildDependencyIndex)->Unit(benchmark::kMillisecond);

void BM_EditHeadOfChain(benchmark::State& state) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    wb.putRaw(s, cellKeyOf(0, 0), CellRecord::ofValue(Value::number(1)));
    for (int r = 1; r < Rows; ++r) {
        std::u16string f = cellText(r - 1, 0);
        f += u"+1";
        wb.putRaw(s, cellKeyOf(r, 0), CellRecord::ofFormula(f));
    }
    wb.recalcAll();
    double v = 1;
    for (auto _ : state) {
        wb.setValue(s, 0, 0, Value::number(++v));  // recalculates the whole chain
    }
    if (wb.getValue(s, Rows - 1, 0).asNumber() != v + Rows - 1) state.SkipWithError("wrong result");
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_EditHeadOfChain)->Unit(benchmark::kMillisecond);

void BM_SumOverMillionRowColumn(benchmark::State& state) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    for (int r = 0; r < 1000000; ++r) {
        wb.putRaw(s, cellKeyOf(r, 0), CellRecord::ofValue(Value::number(r)));
    }
    wb.putRaw(s, cellKeyOf(0, 2), CellRecord::ofFormula(u"SUM(A:A)"));
    for (auto _ : state) wb.recalcAll();
    if (wb.getValue(s, 0, 2).asNumber() != 499999500000.0) state.SkipWithError("wrong sum");
}
BENCHMARK(BM_SumOverMillionRowColumn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
