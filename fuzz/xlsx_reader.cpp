// The XLSX reader end to end: any bytes open as a workbook or are refused with a message; a
// workbook that opens is written out as .xlsx and opens again.

#include <string_view>

#include "fuzz/fuzz_target.h"
#include "io/file_error.h"
#include "io/file_formats.h"

using namespace cellora;

FUZZ_TARGET(xlsx_reader) {
    OpenedBook book;
    try {
        book =
            parseFile(std::string_view(reinterpret_cast<const char*>(data), size), FileKind::Xlsx);
    } catch (const FileReadError&) {
        return 0;
    }
    try {
        (void)parseFile(fileBytes(*book.wb, 0, FileKind::Xlsx), FileKind::Xlsx);
    } catch (const FileReadError&) {
        ::cellora::fuzz::broken("what the program wrote it could not read");
    }
    return 0;
}
