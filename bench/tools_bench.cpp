// Data tools: conditional formats over 100,000 cells painted one screen at a time after a data
// change; sorting 1,000,000 rows by two keys; the current region of a 150,000-row table.
//
//   build/bench/bench_tools_bench

#include <benchmark/benchmark.h>

#include <memory>

#include "core/workbook.h"
#include "tools/conditional_format.h"
#include "tools/sort.h"

using namespace cellora;

namespace {

// A prefix and a number, appended (GCC 12 warns falsely about literal + std::string).
std::u16string label(const char* prefix, int64_t n) {
    std::string s(prefix);
    s.append(std::to_string(n));
    return asciiToU16(s);
}

// 10,000 rows by 10 columns: numbers in even columns, texts in odd ones, with repeats.
constexpr int32_t CfRows = 10000;
constexpr int32_t CfCols = 10;

std::unique_ptr<Workbook> cfBook() {
    auto wb = std::make_unique<Workbook>();
    Sheet& s = *wb->sheets()[0];
    for (int32_t r = 0; r < CfRows; ++r) {
        for (int32_t c = 0; c < CfCols; ++c) {
            const int64_t n = (int64_t{r} * 7919 + c * 104729) % 40000;
            Value v = c % 2 ? Value::text(label("k", n)) : Value::number(n * 0.25);
            wb->putRaw(s, cellKeyOf(r, c), CellRecord::ofValue(std::move(v)));
        }
    }
    const Rect area{0, 0, CfRows - 1, CfCols - 1};
    CfRule scale;
    scale.type = u"scale";
    scale.rect = area;
    scale.colors = std::vector<std::u16string>{u"#f8696b", u"#ffeb84", u"#63be7b"};
    scale.id = wb->takeRuleId();
    CfRule dup;
    dup.type = u"dup";
    dup.rect = area;
    dup.style = CfStyle{std::nullopt, u"#ffc7ce", std::nullopt, std::nullopt};
    dup.id = wb->takeRuleId();
    s.cf = {scale, dup};
    return wb;
}

// One screen: 200 rows of the 10 columns, 2,000 cells, all inside both rules.
int64_t paintScreen(CfEngine& engine, const Sheet& s) {
    int64_t marked = 0;
    for (int32_t r = 5000; r < 5200; ++r) {
        for (int32_t c = 0; c < CfCols; ++c) {
            if (auto res = engine.evaluate(s, r, c)) marked += res->fill.has_value();
        }
    }
    return marked;
}

void BM_CfScreenAfterDataChange(benchmark::State& state) {
    auto wb = cfBook();
    Sheet& s = *wb->sheets()[0];
    CfEngine engine(*wb);
    int i = 0;
    for (auto _ : state) {
        wb->setValue(s, 0, 0, Value::number(++i));  // statistics of both rules go stale
        benchmark::DoNotOptimize(paintScreen(engine, s));
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_CfScreenAfterDataChange)->Unit(benchmark::kMillisecond);

void BM_CfScreenRepaint(benchmark::State& state) {
    auto wb = cfBook();
    Sheet& s = *wb->sheets()[0];
    CfEngine engine(*wb);
    paintScreen(engine, s);
    for (auto _ : state) benchmark::DoNotOptimize(paintScreen(engine, s));
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_CfScreenRepaint)->Unit(benchmark::kMicrosecond);

// 1,000,000 rows: A a number with many ties (1,000 distinct), B a text (50,000 distinct), C a
// number carried along. Sorted by A ascending, then B descending.
constexpr int32_t SortRows = 1000000;

std::unique_ptr<Workbook> sortBook() {
    auto wb = std::make_unique<Workbook>();
    Sheet& s = *wb->sheets()[0];
    for (int32_t r = 0; r < SortRows; ++r) {
        const uint32_t h = static_cast<uint32_t>(r) * 2654435761u;
        wb->putRaw(s, cellKeyOf(r, 0), CellRecord::ofValue(Value::number(h % 1000)));
        wb->putRaw(s, cellKeyOf(r, 1), CellRecord::ofValue(Value::text(label("name-", h % 50000))));
        wb->putRaw(s, cellKeyOf(r, 2), CellRecord::ofValue(Value::number(r)));
    }
    wb->recalcAll();
    return wb;
}

void sortBench(benchmark::State& state, const Rect& block) {
    for (auto _ : state) {
        state.PauseTiming();
        auto wb = sortBook();
        state.ResumeTiming();
        sortBlock(*wb, *wb->sheets()[0], block, {SortLevel{0, true}, SortLevel{1, false}}, false);
        state.PauseTiming();
        wb.reset();  // freeing a million cells is not the sort's cost
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SortRows);
}

void BM_Sort1MRowsTwoKeys(benchmark::State& state) {
    sortBench(state, Rect{0, 0, SortRows - 1, 2});
}
BENCHMARK(BM_Sort1MRowsTwoKeys)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same data with whole columns A:C selected: the block is cut to the used rows first.
void BM_Sort1MRowsTwoKeysWholeColumns(benchmark::State& state) {
    sortBench(state, Rect{0, 0, MaxRows - 1, 2});
}
BENCHMARK(BM_Sort1MRowsTwoKeysWholeColumns)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Sort1MRowsUndo(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto wb = sortBook();
        sortBlock(*wb, *wb->sheets()[0], Rect{0, 0, SortRows - 1, 2},
                  {SortLevel{0, true}, SortLevel{1, false}}, false);
        state.ResumeTiming();
        wb->undo();
        state.PauseTiming();
        wb.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Sort1MRowsUndo)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CurrentRegion150kRows(benchmark::State& state) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    for (int32_t r = 0; r < 150000; ++r) {
        for (int32_t c = 0; c < 5; ++c)
            wb.putRaw(s, cellKeyOf(r, c), CellRecord::ofValue(Value::number(r)));
    }
    for (auto _ : state) benchmark::DoNotOptimize(currentRegion(s, 75000, 2));
}
BENCHMARK(BM_CurrentRegion150kRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
