#pragma once
// Writing a workbook as an .xlsx package (Office Open XML spreadsheet).

#include <map>
#include <string>
#include <string_view>

#include "core/workbook.h"

namespace cellora {

// Lower-cased defined name to the name written in its place.
using XlsxNameMap = std::map<std::u16string, std::u16string>;

// The complete package. Never fails on workbook content: what the format cannot carry is
// dropped or replaced.
std::string writeXlsx(const Workbook& wb);

// A formula as the package stores it: newer functions get their "_xlfn." prefix, renamed
// defined names their new name, and every argument separator is ",".
std::u16string xlsxFormulaText(std::u16string_view formula, const XlsxNameMap& names);

// Replacements for the defined names other programs would reject.
XlsxNameMap xlsxNameMap(const Workbook& wb);

}  // namespace cellora
