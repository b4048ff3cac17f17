#pragma once
// Delimited text: import of .csv and .txt files into a one-sheet workbook, and export of one
// sheet's displayed text as comma-separated UTF-8. The dialect is described in csv.cpp.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workbook.h"

namespace cellora {

// Comma, semicolon, tab or vertical bar: whichever of them the first lines of the text hold most
// often outside quoted fields (ties go in that order); comma when none occurs.
char sniffDelimiter(std::string_view text);

// Splits UTF-8 text into rows of fields, with the sniffed delimiter when none is given. Throws
// FileReadError on a quoted field that never closes.
std::vector<std::vector<std::u16string>> parseDelimited(std::string_view text,
                                                        std::optional<char> delimiter = {});

// A new workbook whose one sheet, "Sheet1", holds the text's fields typed as a user's input
// would be, with an empty history. Throws FileReadError on an unterminated quote or when the
// data does not fit a sheet.
std::unique_ptr<Workbook> readCsv(std::string_view text);

// The sheet's displayed text from A1 to the end of its used area, as UTF-8 with a byte-order
// mark and CR LF after every row; empty for a sheet with no used cells.
std::string writeCsv(const Workbook& wb, const Sheet& sheet);
// Bytes handed over piece by piece, in order.
using ByteSink = std::function<void(std::string_view)>;
// The same text handed to `sink` in pieces of about a mebibyte, each ending a row.
void writeCsv(const Workbook& wb, const Sheet& sheet, const ByteSink& sink);

}  // namespace cellora
