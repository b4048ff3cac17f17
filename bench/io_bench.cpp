// Files: writing and reading a 1,000,000-cell .cellora workbook, importing a 100 MB CSV file and
// exporting a sheet as CSV.
//
//   build/bench/bench_io_bench
//
// The workbook is 100,000 rows by 10 columns: eight columns of numbers (integers, decimals and
// fractions of every length) and two of text (a column of 1,000 distinct item names and a
// column of unique codes). The CSV file is generated in the temporary folder on first use:
// 100 MB of rows mixing integers, decimals, dates, percentages, text, logicals and zero-padded
// codes, the kinds of field a typed import has to tell apart.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "io/csv.h"
#include "io/file_formats.h"
#include "io/native_format.h"

using namespace cellora;

namespace {

constexpr int Rows = 100000;
constexpr int Cols = 10;
constexpr std::size_t CsvBytes = 100u * 1000 * 1000;

std::unique_ptr<Workbook> millionCells() {
    auto wb = std::make_unique<Workbook>();
    Sheet& s = *wb->sheets()[0];
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> real(0, 1000);
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < 8; ++c) {
            double v = c % 3 == 0   ? static_cast<double>(rng() % 100000)
                       : c % 3 == 1 ? std::round(real(rng) * 100) / 100
                                    : real(rng);
            wb->putRaw(s, cellKeyOf(r, c), CellRecord::ofValue(Value::number(v)));
        }
        wb->putRaw(
            s, cellKeyOf(r, 8),
            CellRecord::ofValue(Value::text(u"Item-" + asciiToU16(std::to_string(rng() % 1000)))));
        wb->putRaw(s, cellKeyOf(r, 9),
                   CellRecord::ofValue(Value::text(u"C" + asciiToU16(std::to_string(r * 7919)))));
    }
    return wb;
}

const std::string& nativeText() {
    static const std::string text = serializeBook(*millionCells());
    return text;
}

const std::string& csvPath() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / "cellora-bench-100mb.csv").string();
        if (std::filesystem::exists(p) && std::filesystem::file_size(p) >= CsvBytes) return p;
        std::ofstream out(p, std::ios::binary);
        std::mt19937_64 rng(2);
        std::string row;
        std::size_t written = 0;
        out << "id,amount,price,date,time,share,cost,name,active,code,note,remark\n";
        for (std::size_t i = 0; written < CsvBytes; ++i) {
            const auto n = [&](uint64_t m) { return std::to_string(rng() % m); };
            row = std::to_string(i) + ',' + n(100000) + ',' + n(10000) + '.' + n(100) + ',' +
                  std::to_string(1 + rng() % 12) + '/' + std::to_string(1 + rng() % 28) + "/20" +
                  std::to_string(10 + rng() % 15) + ',' + n(24) + ':' +
                  std::to_string(10 + rng() % 50) + ',' + n(100) + "%,\"$" + n(100) + ',' +
                  std::to_string(100 + rng() % 900) + ".50\",Item " + n(5000) + ',' +
                  (rng() % 2 ? "TRUE" : "FALSE") + ",0" + n(10000) + ",\"note, " +
                  std::to_string(i % 977) + "\",a remark of some length " + n(1000) + "\n";
            out << row;
            written += row.size();
        }
        return p;
    }();
    return path;
}

void BM_WriteNativeMillionCells(benchmark::State& state) {
    auto wb = millionCells();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = serializeBook(*wb);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_WriteNativeMillionCells)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadNativeMillionCells(benchmark::State& state) {
    const std::string& text = nativeText();
    for (auto _ : state) {
        LoadedBook book = deserializeBook(text);
        benchmark::DoNotOptimize(book.wb.get());
        state.PauseTiming();
        book.wb.reset();  // freeing the workbook is not part of reading it
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_ReadNativeMillionCells)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportCsv100MB(benchmark::State& state) {
    const std::string bytes = readFileBytes(csvPath());
    std::size_t cells = 0;
    for (auto _ : state) {
        auto wb = readCsv(bytes);
        cells = wb->sheets()[0]->cells.size();
        state.PauseTiming();
        wb.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["cells"] = static_cast<double>(cells);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ImportCsv100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportCsvMillionCells(benchmark::State& state) {
    auto wb = millionCells();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = writeCsv(*wb, *wb->sheets()[0]);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
}
BENCHMARK(BM_ExportCsvMillionCells)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
