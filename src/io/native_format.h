#pragma once
// The native workbook format (.cellora): one compact JSON document, version 1, that keeps
// everything the workbook model holds. The recovery file embeds the same text, so this one writer
// and this one reader serve both.

#include <memory>
#include <string>
#include <string_view>

#include "core/workbook.h"

namespace cellora {

// The whole workbook as UTF-8 JSON text; `active` is the index of the sheet shown in the grid.
std::string serializeBook(const Workbook& wb, int active = 0);

struct LoadedBook {
    std::unique_ptr<Workbook> wb;
    int active = 0;  // the sheet to show, already clamped to the sheets there are
};

// A new workbook built from UTF-8 JSON text (a leading byte-order mark is skipped, malformed
// byte sequences in strings read as U+FFFD), recalculated, with an empty history. Throws
// FileReadError with the user's message on a bad file; no workbook survives a failure.
LoadedBook deserializeBook(std::string_view text);

}  // namespace cellora
