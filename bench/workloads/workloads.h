#pragma once
// The five workbooks of the whole-process comparison against other spreadsheet programs
// (bench/compare/run). Each is one sheet, built from a fixed seed, at full size or at a small
// size for a smoke run.

#include <string_view>
#include <vector>

#include "sheet_builder.h"

namespace cellora::workloads {

struct Workload {
    char letter;
    std::string_view name;  // file name without extension
    std::string_view description;
    SheetBuilder (*build)(bool quick);
};

const std::vector<Workload>& allWorkloads();

}  // namespace cellora::workloads
