// The CSV reader: any bytes open as a workbook or are refused with a FileReadError; what opens
// writes out again.

#include <string_view>

#include "fuzz/fuzz_target.h"
#include "io/csv.h"
#include "io/file_error.h"

using namespace cellora;

FUZZ_TARGET(csv_reader) {
    try {
        const auto wb = readCsv(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)writeCsv(*wb, *wb->sheets()[0]);
    } catch (const FileReadError&) {
    }
    return 0;
}
