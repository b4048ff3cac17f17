#pragma once
// Whether two programs' CSV output of the same workbook agree, cell by cell.
//
// Each program writes the text it displays, so the same number may come out as "3.14159265359"
// from one and "3.141592653589793" or "3.14" from another. Two fields agree when their texts are
// equal or when both read as numbers that are equal up to the digits the shorter one shows (or
// within 1e-9 relative). A number's text may carry grouping commas, a leading "$" and a trailing
// "%", and its minus may be U+2212. A missing field (a shorter row, a missing last row) reads as
// empty. Dates and other texts must match exactly: programs that show a date differently disagree,
// and the line says where.

#include <cstdint>
#include <string>

namespace cellora::workloads {

struct Agreement {
    int64_t compared = 0;  // cells not empty in at least one file
    int64_t differing = 0;
    std::string examples;  // the first few differences, as B7 "x" vs "y"
};

// Throws std::runtime_error when a file cannot be read.
Agreement compareCsvFiles(const std::string& reference, const std::string& other);

// Whether two fields agree, as described above.
bool fieldsAgree(std::string_view a, std::string_view b);

}  // namespace cellora::workloads
