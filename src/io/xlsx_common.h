#pragma once
// Pieces the .xlsx reader and writer share.

#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"

namespace cellora {

// Merge areas as both directions keep them: single cells dropped, and, visiting areas by top
// row (ties in file order), each area that overlaps one kept before it dropped. The kept areas
// stay in their original order.
std::vector<Rect> cleanMerges(const std::vector<Rect>& areas);

// Strings in the package escape characters XML cannot carry as "_xHHHH_" (UTF-16 units).
std::u16string decodeXlsxEscapes(std::u16string_view text);
// A literal "_xHHHH_" in our text is written as "_x005F_xHHHH_" so readers keep it literal.
std::u16string escapeXlsxLiteral(std::u16string_view text);

}  // namespace cellora
