#pragma once
// Reading an .xlsx package (Office Open XML spreadsheet) into a new workbook.

#include <memory>
#include <string_view>

#include "core/workbook.h"

namespace cellora {

// The whole package in memory in; a new workbook out, recalculated, its history empty, the
// first sheet to be shown. Throws std::runtime_error with a readable message when the package
// is not ZIP data, is too large, is damaged, or lacks its workbook part; malformed XML and
// unknown elements never fail.
std::unique_ptr<Workbook> readXlsx(std::string_view bytes);

}  // namespace cellora
