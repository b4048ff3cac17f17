// The native reader: any bytes open as a workbook or are refused with a FileReadError; a
// workbook that opens is written out and opens again to the same text.

#include <string_view>

#include "fuzz/fuzz_target.h"
#include "io/file_error.h"
#include "io/native_format.h"

using namespace cellora;

FUZZ_TARGET(native_reader) {
    LoadedBook book;
    try {
        book = deserializeBook(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const FileReadError&) {
        return 0;
    }
    const std::string saved = serializeBook(*book.wb, book.active);
    try {
        const LoadedBook again = deserializeBook(saved);
        FUZZ_CHECK(serializeBook(*again.wb, again.active) == saved);
    } catch (const FileReadError&) {
        ::cellora::fuzz::broken("what the program wrote it could not read");
    }
    return 0;
}
