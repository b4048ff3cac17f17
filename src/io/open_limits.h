#pragma once
// What a file may expand to when it is opened, whatever its size on disk. A few bytes can name
// a great deal: a shared formula copied into a million cells, a CSV of one-character fields.
// Readers count as they go and refuse a file past a bound with their "... expands to too much
// data to open safely." message before memory runs out. Real workbooks stay far below.

#include <cstdint>

namespace cellora {

// Stored cells, all sheets together: about 2 GiB of cell records.
inline constexpr int64_t OpenCellLimit = int64_t{64} << 20;
// Formula text, all cells together, in UTF-16 code units; each formula is also parsed into a
// tree several times the size of its text.
inline constexpr uint64_t OpenFormulaTextLimit = uint64_t{128} << 20;

}  // namespace cellora
