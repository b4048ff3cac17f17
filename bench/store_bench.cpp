// One million numeric cells in one sheet: the memory they take above an empty workbook, and
// the time to fill them and to read them back.
//
//   build/bench/bench_store_bench

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "core/workbook.h"

using namespace cellora;

namespace {

// Rows times Cols gives the 1,000,000 cells that every per-cell counter and item count below
// divides or multiplies by.
constexpr int Rows = 100000;
constexpr int Cols = 10;

std::size_t heapInUse() {
    // Calls malloc_trim(0) before taking glibc's mallinfo2 in-use byte count, so each reading is
    // taken the same way and two readings can be subtracted.
    malloc_trim(0);
    return mallinfo2().uordblks;
}

void fill(Workbook& wb) {
    Sheet& s = *wb.sheets()[0];
    for (int r = 0; r < Rows; ++r) {
        // Every cell gets a number, for example row 3, column 2 gives 3.5, so the read benchmarks
        // can call asNumber on every record.
        for (int c = 0; c < Cols; ++c) wb.putRaw(s, cellKeyOf(r, c), CellRecord::ofValue(Value::number(r * 0.5 + c)));
    }
}

// Runs once. The empty workbook's own cost is the second reading minus the first, and bytes per
// cell is the growth from filling divided by 1,000,000.
void BM_MemoryPerCell(benchmark::State& state) {
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto wb = std::make_unique<Workbook>();
        const std::size_t empty = heapInUse();
        fill(*wb);
        const std::size_t full = heapInUse();
        state.counters["bytes_per_cell"] = static_cast<double>(full - empty) / (Rows * Cols);
        state.counters["empty_workbook_bytes"] = static_cast<double>(empty - before);
    }
}
BENCHMARK(BM_MemoryPerCell)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FillMillionCells(benchmark::State& state) {
    for (auto _ : state) {
        Workbook wb;
        fill(wb);
        // Passing the cell count to DoNotOptimize keeps the filled store from being optimised
        // away.
        benchmark::DoNotOptimize(wb.sheets()[0]->cells.size());
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_FillMillionCells)->Unit(benchmark::kMillisecond);

// Fills the same million addresses through setValue instead of putRaw, so the gap to
// BM_FillMillionCells is the setter's own cost.
void BM_FillThroughSetter(benchmark::State& state) {
    for (auto _ : state) {
        Workbook wb;
        Sheet& s = *wb.sheets()[0];
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Cols; ++c) wb.setValue(s, r, c, Value::number(r + c));
        }
        benchmark::DoNotOptimize(s.cells.size());
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_FillThroughSetter)->Unit(benchmark::kMillisecond);

void BM_ReadBackByAddress(benchmark::State& state) {
    Workbook wb;
    fill(wb);
    const Sheet& s = *wb.sheets()[0];
    for (auto _ : state) {
        double sum = 0;
        for (int r = 0; r < Rows; ++r) {
            // fill() stored every address, so get never returns null here.
            for (int c = 0; c < Cols; ++c) sum += s.get(r, c)->v.asNumber();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_ReadBackByAddress)->Unit(benchmark::kMillisecond);

void BM_ReadBackByScan(benchmark::State& state) {
    Workbook wb;
    fill(wb);
    const Sheet& s = *wb.sheets()[0];
    for (auto _ : state) {
        double sum = 0;
        // forEach visits stored cells in the store's own order, which does not matter because the
        // values are only summed.
        s.cells.forEach([&](int32_t, int32_t, const CellRecord& rec) { sum += rec.v.asNumber(); });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_ReadBackByScan)->Unit(benchmark::kMillisecond);

void BM_SnapshotCopy(benchmark::State& state) {
    Workbook wb;
    fill(wb);
    const Sheet& s = *wb.sheets()[0];
    for (auto _ : state) {
        // Copy-constructs the whole cell store, so the timing is the cost of one copy.
        CellStore copy = s.cells;
        benchmark::DoNotOptimize(copy.size());
    }
}
BENCHMARK(BM_SnapshotCopy)->Unit(benchmark::kMicrosecond);

// An undo snapshot of a 1,000,000-cell workbook: the time to take it and the memory it holds
// while the cells stay unchanged, then after one cell in every page has been rewritten.
void BM_WorkbookSnapshot(benchmark::State& state) {
    Workbook wb;
    fill(wb);
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto snap = wb.snapshot();
        // Heap growth caused by the snapshot alone; each iteration overwrites it, so the last one
        // is reported.
        state.counters["bytes_held"] = static_cast<double>(heapInUse() - before);
        benchmark::DoNotOptimize(snap.get());
    }
}
BENCHMARK(BM_WorkbookSnapshot)->Unit(benchmark::kMicrosecond);

void BM_SnapshotThenRewriteEveryPage(benchmark::State& state) {
    Workbook wb;
    fill(wb);
    Sheet& s = *wb.sheets()[0];
    for (auto _ : state) {
        state.PauseTiming();
        auto snap = wb.snapshot();
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        // Rows 0, 64, up to 99,968, which is 1,563 rows times 10 columns, or 15,630 timed writes.
        for (int r = 0; r < Rows; r += 64) {
            for (int c = 0; c < Cols; ++c) wb.putRaw(s, cellKeyOf(r, c), CellRecord::ofValue(Value::number(-1)));
        }
        state.PauseTiming();
        state.counters["bytes_copied_on_write"] = static_cast<double>(heapInUse() - before);
        // Frees the snapshot untimed, so the next iteration starts with none held.
        snap.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SnapshotThenRewriteEveryPage)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
