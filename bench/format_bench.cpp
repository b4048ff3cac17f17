// Formatting 1,000,000 values through a mix of ten common number format codes, the work of
// painting a large sheet of formatted cells. Allocations during the timed loop are counted, to
// show that formatting parses nothing per call and reuses the result's buffer.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "format/number_format.h"

namespace {

std::size_t allocations = 0;

}  // namespace

// Counting replacements of the global allocation functions (the array forms call these).
// Not inlined: GCC would otherwise see malloc and free meet operator new and delete, and warn.
[[gnu::noinline]] void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace cellora;

constexpr std::size_t ValueCount = 1000000;

const std::array<std::u16string_view, 10> Codes = {
    u"General",       u"0.00",     u"#,##0",   u"#,##0.00",   u"0%",
    u"m/d/yyyy",      u"d-mmm-yy", u"h:mm:ss", u"h:mm AM/PM",
    AccountingFormat,  // four sections
};

// Value i goes through code i % 10, with values such as that code usually meets.
std::vector<Value> makeValues() {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> money(-1e6, 1e6);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> days(36526, 47484);  // 2000 to 2029
    std::vector<Value> values;
    values.reserve(ValueCount);
    for (std::size_t i = 0; i < ValueCount; ++i) {
        double x = 0;
        switch (i % 10) {
            case 0:
                x = money(rng) / (1 + static_cast<double>(i % 7) * 100);
                break;
            case 2:
                x = std::round(money(rng));
                break;
            case 4:
                x = unit(rng);
                break;
            case 5:
            case 6:
                x = days(rng);
                break;
            case 7:
            case 8:
                x = unit(rng);
                break;
            case 9:
                x = i % 50 == 9 ? 0 : money(rng);
                break;
            default:
                x = money(rng);
                break;
        }
        values.push_back(Value::number(x));
    }
    return values;
}

const std::vector<Value>& values() {
    static const std::vector<Value> v = makeValues();
    return v;
}

// Through the code text, as the grid formats a cell: cache lookup, then formatting.
void BM_FormatMillionByCode(benchmark::State& state) {
    const auto& vals = values();
    FormatResult out;
    std::size_t chars = 0;
    std::size_t allocated = 0;
    for (auto _ : state) {
        allocations = 0;
        for (std::size_t i = 0; i < vals.size(); ++i) {
            formatValue(vals[i], Codes[i % Codes.size()], out);
            chars += out.text.size();
        }
        allocated = allocations;
        benchmark::DoNotOptimize(chars);
    }
    state.counters["ns_per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations() * vals.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_value"] =
        static_cast<double>(allocated) / static_cast<double>(vals.size());
}
BENCHMARK(BM_FormatMillionByCode)->Unit(benchmark::kMillisecond);

// Through parses held by the caller: the formatting alone.
void BM_FormatMillionParsed(benchmark::State& state) {
    const auto& vals = values();
    std::vector<std::shared_ptr<const ParsedFormat>> parsed;
    for (auto code : Codes) parsed.push_back(parseFormat(code));
    FormatResult out;
    std::size_t chars = 0;
    std::size_t allocated = 0;
    for (auto _ : state) {
        allocations = 0;
        for (std::size_t i = 0; i < vals.size(); ++i) {
            formatValue(vals[i], *parsed[i % parsed.size()], out);
            chars += out.text.size();
        }
        allocated = allocations;
        benchmark::DoNotOptimize(chars);
    }
    state.counters["ns_per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations() * vals.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_value"] =
        static_cast<double>(allocated) / static_cast<double>(vals.size());
}
BENCHMARK(BM_FormatMillionParsed)->Unit(benchmark::kMillisecond);

// One code at a time over its share of the values, to see which codes cost the most.
void BM_FormatOneCode(benchmark::State& state) {
    const auto& vals = values();
    const std::size_t code = static_cast<std::size_t>(state.range(0));
    FormatResult out;
    std::size_t chars = 0;
    for (auto _ : state) {
        for (std::size_t i = code; i < vals.size(); i += Codes.size()) {
            formatValue(vals[i], Codes[code], out);
            chars += out.text.size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetLabel(toUtf8(Codes[code]));
    state.counters["ns_per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations() * (vals.size() / Codes.size())),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FormatOneCode)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
