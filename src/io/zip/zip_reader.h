#pragma once
// Reading a ZIP archive held wholly in memory, as spreadsheet packages are. Only what those
// packages use is supported: stored and deflated entries, ZIP64 sizes and offsets. Encryption,
// multi-disk archives and data descriptors without central sizes are not. Checksums are not
// verified: a damaged deflate stream is caught by the decompressor.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct z_stream_s;

namespace cellora {

// Declared-size guards, checked on the central directory before anything is inflated.
inline constexpr uint64_t ZipMaxEntrySize = 104857600;  // 100 MiB
inline constexpr uint64_t ZipMaxTotalSize = 209715200;  // 200 MiB

// Entry name (UTF-8) to its uncompressed bytes. Throws std::runtime_error with a readable
// message for archives that are not ZIP data, too large, or damaged.
std::map<std::string, std::string> readZip(std::string_view bytes);

// An entry located but left compressed, to be read a piece at a time.
struct ZipStream {
    std::string_view packed;  // inside the archive's bytes, which must outlive it
    uint16_t method = 0;
    uint64_t size = 0;  // as declared; reading stops there
};

struct ZipArchive {
    std::map<std::string, std::string> parts;
    std::map<std::string, ZipStream> streams;
};

// As readZip, with the same guards on every entry, but the entries `keepPacked` accepts are
// only located: a large worksheet then never sits in memory whole.
ZipArchive readZip(std::string_view bytes,
                   const std::function<bool(std::string_view name)>& keepPacked);

// Inflates one entry in pieces. Failures throw std::runtime_error with the messages readZip
// gives for the same damage.
class ZipPieceReader {
  public:
    explicit ZipPieceReader(const ZipStream& stream);
    ~ZipPieceReader();
    ZipPieceReader(const ZipPieceReader&) = delete;
    ZipPieceReader& operator=(const ZipPieceReader&) = delete;

    // Appends up to `piece` more bytes of the entry to `out`; false once it is all out.
    bool read(std::string& out, std::size_t piece);

  private:
    ZipStream stream_;
    std::unique_ptr<z_stream_s> zs_;
    uint64_t produced_ = 0;
    bool done_ = false;
};

}  // namespace cellora
