// Conditional aggregation over 100,000 rows with whole-column ranges: one SUMIFS, one COUNTIF,
// and full recalculations of 1,000 and 10,000 SUMIFS formulas over that data. Also SUM over a
// 1,000,000-row column.
//
//   build/bench/bench_conditional_bench

#include <benchmark/benchmark.h>

#include "core/workbook.h"
#include "formula/evaluator.h"
#include "formula/parser.h"

using namespace cellora;

namespace {

constexpr int Rows = 100000;
constexpr int Keys = 100;

std::u16string u16(const std::string& s) {
    return asciiToU16(s);
}

std::u16string key(int i) {
    std::string k = "k";
    k += std::to_string(i % Keys);
    return u16(k);
}

// A: one of 100 text keys "k0".."k99"; B: an amount; C: a small number 0..9.
void buildData(Workbook& wb) {
    Sheet& s = *wb.sheets()[0];
    for (int r = 0; r < Rows; ++r) {
        wb.putRaw(s, cellKeyOf(r, 0), CellRecord::ofValue(Value::text(key(r))));
        wb.putRaw(s, cellKeyOf(r, 1), CellRecord::ofValue(Value::number((r * 7) % 1000 / 10.0)));
        wb.putRaw(s, cellKeyOf(r, 2), CellRecord::ofValue(Value::number(r % 10)));
    }
}

// One formula evaluated on its own, as a cell at E1 would be. Cold: every evaluation is the
// first reading of its ranges since the data changed, so it scans the cells. Warm: the ranges
// were read before in the same pass, so their cells are grouped by value already.
void evaluateRepeatedly(benchmark::State& state, const char16_t* formula, bool warm) {
    Workbook wb;
    buildData(wb);
    FormulaAst ast = parseFormula(formula);
    const EvalContext ctx{wb, wb.sheets()[0], 0, 4};
    for (auto _ : state) {
        if (!warm) wb.bumpDataVersion();
        benchmark::DoNotOptimize(evaluateForCell(*ast, ctx));
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

constexpr const char16_t* Sumifs = u"SUMIFS(B:B, A:A, \"k7\", C:C, \">3\")";
constexpr const char16_t* CountifText = u"COUNTIF(A:A, \"k7\")";
constexpr const char16_t* CountifNumber = u"COUNTIF(C:C, \">4\")";

void BM_SumifsWholeColumnsCold(benchmark::State& state) {
    evaluateRepeatedly(state, Sumifs, false);
}
BENCHMARK(BM_SumifsWholeColumnsCold)->Unit(benchmark::kMicrosecond);
void BM_SumifsWholeColumnsWarm(benchmark::State& state) {
    evaluateRepeatedly(state, Sumifs, true);
}
BENCHMARK(BM_SumifsWholeColumnsWarm)->Unit(benchmark::kMicrosecond);
void BM_CountifTextCold(benchmark::State& state) {
    evaluateRepeatedly(state, CountifText, false);
}
BENCHMARK(BM_CountifTextCold)->Unit(benchmark::kMicrosecond);
void BM_CountifTextWarm(benchmark::State& state) {
    evaluateRepeatedly(state, CountifText, true);
}
BENCHMARK(BM_CountifTextWarm)->Unit(benchmark::kMicrosecond);
void BM_CountifNumberCold(benchmark::State& state) {
    evaluateRepeatedly(state, CountifNumber, false);
}
BENCHMARK(BM_CountifNumberCold)->Unit(benchmark::kMicrosecond);
void BM_CountifNumberWarm(benchmark::State& state) {
    evaluateRepeatedly(state, CountifNumber, true);
}
BENCHMARK(BM_CountifNumberWarm)->Unit(benchmark::kMicrosecond);

// `formulas` cells in column E, each summing B over the rows whose key in A equals its own key
// in D and whose C exceeds 3; a full recalculation evaluates all of them.
void buildSumifs(Workbook& wb, int formulas) {
    buildData(wb);
    Sheet& s = *wb.sheets()[0];
    for (int i = 0; i < formulas; ++i) {
        wb.putRaw(s, cellKeyOf(i, 3), CellRecord::ofValue(Value::text(key(i))));
        std::string f = "SUMIFS(B:B,A:A,D";
        f += std::to_string(i + 1);
        f += ",C:C,\">3\")";
        wb.putRaw(s, cellKeyOf(i, 4), CellRecord::ofFormula(u16(f)));
    }
    wb.recalcAll();
}

void recalcSumifs(benchmark::State& state, int formulas) {
    Workbook wb;
    buildSumifs(wb, formulas);
    for (auto _ : state) wb.recalcAll();
    state.SetItemsProcessed(state.iterations() * formulas);
}

void BM_Recalc1000SumifsOver100kRows(benchmark::State& state) {
    recalcSumifs(state, 1000);
}
BENCHMARK(BM_Recalc1000SumifsOver100kRows)->Unit(benchmark::kMillisecond);

void BM_Recalc10000SumifsOver100kRows(benchmark::State& state) {
    recalcSumifs(state, 10000);
}
BENCHMARK(BM_Recalc10000SumifsOver100kRows)->Unit(benchmark::kMillisecond)->Iterations(2);

// One amount edited: every SUMIFS reads column B, so all of them are recalculated.
void BM_EditOneAmountUnder1000Sumifs(benchmark::State& state) {
    Workbook wb;
    buildSumifs(wb, 1000);
    Sheet& s = *wb.sheets()[0];
    double amount = 0;
    for (auto _ : state) wb.setValue(s, 5, 1, Value::number(amount += 1));
}
BENCHMARK(BM_EditOneAmountUnder1000Sumifs)->Unit(benchmark::kMillisecond);

void BM_SumMillionRowColumn(benchmark::State& state) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    constexpr int Million = 1000000;
    for (int r = 0; r < Million; ++r) {
        wb.putRaw(s, cellKeyOf(r, 0), CellRecord::ofValue(Value::number(r % 1000 * 0.25)));
    }
    FormulaAst ast = parseFormula(u"SUM(A:A)");
    const EvalContext ctx{wb, &s, 0, 1};
    for (auto _ : state) benchmark::DoNotOptimize(evaluateForCell(*ast, ctx));
    state.SetItemsProcessed(state.iterations() * Million);
}
BENCHMARK(BM_SumMillionRowColumn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
