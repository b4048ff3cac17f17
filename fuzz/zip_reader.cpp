// The ZIP reader: any bytes give the entries or a std::runtime_error with a message, whether an
// entry is inflated whole or located and then read a piece at a time.

#include "io/zip/zip_reader.h"

#include <stdexcept>
#include <string_view>

#include "fuzz/fuzz_target.h"

using namespace cellora;

FUZZ_TARGET(zip_reader) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        (void)readZip(bytes);
    } catch (const std::runtime_error&) {
    }
    try {
        // Every other entry by name length is left packed, to go through the piece reader.
        ZipArchive archive =
            readZip(bytes, [](std::string_view name) { return name.size() % 2 == 0; });
        for (const auto& [name, stream] : archive.streams) {
            ZipPieceReader reader(stream);
            std::string out;
            while (reader.read(out, 1 + name.size() * 977)) {
                if (out.size() > (1u << 20)) out.clear();
            }
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
