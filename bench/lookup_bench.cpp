// Exact lookups into a 100,000-row table of unsorted keys: 10,000 VLOOKUPs and 10,000 XLOOKUPs
// recalculated, numeric and text keys, an edit inside the table, and the cost of one lookup
// alone (a scan, as the first search of a range in a pass is) for comparison.
//
//   build/bench/bench_lookup_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/workbook.h"

using namespace cellora;

namespace {

constexpr int TableRows = 100000;

std::u16string u16(const std::string& s) {
    return asciiToU16(s);
}

std::string keyText(int k) {
    return "Item-" + std::to_string(k);
}

// A holds the keys 0..99,999 in shuffled order (as numbers, or as texts "Item-<n>"), B the
// row's value 2 × key; C holds the keys the formulas in D look up, every tenth one missing.
void buildTable(Workbook& wb, bool textKeys, int lookups, const std::string& formula) {
    Sheet& s = *wb.sheets()[0];
    std::vector<int> keys(TableRows);
    for (int i = 0; i < TableRows; ++i) keys[i] = i;
    std::mt19937 rng(42);
    std::shuffle(keys.begin(), keys.end(), rng);
    auto keyValue = [&](int k) {
        return textKeys ? Value::text(u16(keyText(k))) : Value::number(k);
    };
    for (int r = 0; r < TableRows; ++r) {
        wb.putRaw(s, cellKeyOf(r, 0), CellRecord::ofValue(keyValue(keys[r])));
        wb.putRaw(s, cellKeyOf(r, 1), CellRecord::ofValue(Value::number(2.0 * keys[r])));
    }
    std::uniform_int_distribution<int> pick(0, TableRows - 1);
    for (int r = 0; r < lookups; ++r) {
        const int k = r % 10 == 9 ? TableRows + r : pick(rng);
        wb.putRaw(s, cellKeyOf(r, 2), CellRecord::ofValue(keyValue(k)));
        std::string f = formula;
        f.replace(f.find('#'), 1, std::to_string(r + 1));
        wb.putRaw(s, cellKeyOf(r, 3), CellRecord::ofFormula(u16(f)));
    }
}

const std::string Vlookup = "VLOOKUP(C#, $A$1:$B$100000, 2, FALSE)";
const std::string Xlookup = "XLOOKUP(C#, $A$1:$A$100000, $B$1:$B$100000, -1)";

// Every lookup must give twice its key, or the not-found answer.
bool checkResults(Workbook& wb, bool textKeys, int lookups) {
    const Sheet& s = *wb.sheets()[0];
    for (int r = 0; r < lookups; ++r) {
        const Value key = wb.getValue(s, r, 2);
        const Value got = wb.getValue(s, r, 3);
        const int k =
            textKeys ? std::stoi(toUtf8(key.asText()).substr(5)) : static_cast<int>(key.asNumber());
        if (k >= TableRows) {
            if (!(got.isError() || (got.isNumber() && got.asNumber() == -1))) return false;
        } else if (!got.isNumber() || got.asNumber() != 2.0 * k) {
            return false;
        }
    }
    return true;
}

void recalcLookups(benchmark::State& state, bool textKeys, const std::string& formula) {
    const int lookups = static_cast<int>(state.range(0));
    Workbook wb;
    buildTable(wb, textKeys, lookups, formula);
    wb.recalcAll();
    if (!checkResults(wb, textKeys, lookups)) state.SkipWithError("wrong result");
    for (auto _ : state) wb.recalcAll();
    state.SetItemsProcessed(state.iterations() * lookups);
}

void BM_VlookupNumbers(benchmark::State& state) {
    recalcLookups(state, false, Vlookup);
}
void BM_VlookupTexts(benchmark::State& state) {
    recalcLookups(state, true, Vlookup);
}
void BM_XlookupNumbers(benchmark::State& state) {
    recalcLookups(state, false, Xlookup);
}
void BM_XlookupTexts(benchmark::State& state) {
    recalcLookups(state, true, Xlookup);
}
BENCHMARK(BM_VlookupNumbers)->Arg(1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VlookupTexts)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlookupNumbers)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlookupTexts)->Arg(10000)->Unit(benchmark::kMillisecond);

// One key of the table changes: all 10,000 lookups depend on it and are recalculated.
void BM_VlookupAfterEditInTable(benchmark::State& state) {
    constexpr int Lookups = 10000;
    Workbook wb;
    buildTable(wb, false, Lookups, Vlookup);
    wb.recalcAll();
    Sheet& s = *wb.sheets()[0];
    const Value kept = wb.getValue(s, 500, 0);
    double spare = -1;
    for (auto _ : state) wb.setValue(s, 500, 0, Value::number(spare--));
    wb.setValue(s, 500, 0, kept);
    if (!checkResults(wb, false, Lookups)) state.SkipWithError("wrong result");
    state.SetItemsProcessed(state.iterations() * Lookups);
}
BENCHMARK(BM_VlookupAfterEditInTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
