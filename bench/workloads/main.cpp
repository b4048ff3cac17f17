// cellora-workloads [--quick] [--only LETTERS] [--wide-rows N] [DIR]
//     Writes each workload as DIR/NAME.xlsx and DIR/NAME.csv, and DIR/manifest.tsv with one line
//     per workload: letter, name, cells, formulas, description (tab-separated).
// cellora-workloads agree REFERENCE.csv OTHER.csv
//     Compares two programs' output of one workload; prints one line and exits 0 when they
//     agree, 1 when they differ, 2 when a file cannot be read.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "agree.h"
#include "workloads.h"

namespace {

using namespace cellora::workloads;

// The stream is closed before it is tested, so a failure while flushing the last buffered bytes is
// also reported.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

int usage() {
    std::fprintf(stderr,
                 "Usage: cellora-workloads [--quick] [--only LETTERS] [--wide-rows N] [DIR]\n"
                 "       cellora-workloads agree REFERENCE.csv OTHER.csv\n");
    // Exit code 2 is used for every argument error and matches the code agree uses for an
    // unreadable file.
    return 2;
}

// 1234567 as "1,234,567".
std::string grouped(int64_t n) {
    // Example: 1234567 has seven digits. A comma goes before index 1 and index 4, where the count
    // of remaining digits is a multiple of three, giving "1,234,567".
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Output goes to stdout in every case. The exit code is 0 when no field differs, 1 when any does,
// and 2 when compareCsvFiles throws.
int agree(const char* reference, const char* other) {
    try {
        const Agreement a = compareCsvFiles(reference, other);
        if (a.differing == 0) {
            std::printf("agrees (%s cells)\n", grouped(a.compared).c_str());
            return 0;
        }
        std::printf("differs in %s of %s cells: %s\n", grouped(a.differing).c_str(),
                    grouped(a.compared).c_str(), a.examples.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::printf("not compared: %s\n", e.what());
        return 2;
    }
}

// An empty only selects every workload; otherwise a workload runs when its letter appears anywhere
// in only, as in "ad". The manifest is written only after every selected workload's files were
// written, so a thrown write error leaves it unwritten.
int generate(const Size& size, const std::string& only, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::string manifest;
    for (const Workload& w : allWorkloads()) {
        if (!only.empty() && only.find(w.letter) == std::string::npos) continue;
        SheetBuilder b = w.build(size);
        // The counts are read before csv() and xlsx(), which spend the builder.
        const auto cells = b.cellCount(), formulas = b.formulaCount();
        const std::string name(w.name);
        writeFile(dir / (name + ".csv"), b.csv());
        writeFile(dir / (name + ".xlsx"), b.xlsx());
        manifest += std::string(1, w.letter) + "\t" + name + "\t" + std::to_string(cells) + "\t" +
                    std::to_string(formulas) + "\t" + std::string(w.description) + "\n";
        std::printf("%s: %lld cells, %lld formulas\n", name.c_str(), static_cast<long long>(cells),
                    static_cast<long long>(formulas));
    }
    writeFile(dir / "manifest.tsv", manifest);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // agree is recognised only as the first argument, and only with exactly two paths after it;
    // any other count prints usage.
    if (argc >= 2 && std::strcmp(argv[1], "agree") == 0) {
        return argc == 4 ? agree(argv[2], argv[3]) : usage();
    }
    Size size;
    std::string only;
    // The default output directory is CELLORA_WORKLOADS_OUT, replaced by a positional argument.
    std::filesystem::path dir = CELLORA_WORKLOADS_OUT;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            size.quick = true;
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--wide-rows" && i + 1 < argc) {
            // atoll gives 0 for non-numeric text, so the bounds check rejects it, as it rejects
            // values above one million.
            size.wideRows = std::atoll(argv[++i]);
            if (size.wideRows <= 0 || size.wideRows > 1000000) return usage();
        } else if (!arg.empty() && arg[0] != '-') {
            dir = arg;
        } else {
            return usage();
        }
    }
    try {
        return generate(size, only, dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cellora-workloads: %s\n", e.what());
        return 1;
    }
}
