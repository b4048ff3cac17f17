#pragma once
// The five workbooks of the whole-process comparison against other spreadsheet programs
// (bench/compare/run). Each is one sheet, built from a fixed seed, at full size or at a small
// size for a smoke run.

#include <cstdint>
#include <string_view>
#include <vector>

#include "sheet_builder.h"

namespace cellora::workloads {

// Full size, the small size of a smoke run, or e with a row count of its own (its full size
// makes a sheet part larger than some readers accept).
struct Size {
    bool quick = false;
    int64_t wideRows = 0;  // 0: e's usual row count
};

struct Workload {
    char letter;
    std::string_view name;  // file name without extension
    std::string_view description;
    SheetBuilder (*build)(const Size& size);
};

const std::vector<Workload>& allWorkloads();

}  // namespace cellora::workloads
