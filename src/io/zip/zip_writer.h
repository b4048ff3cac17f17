#pragma once
// Writing a ZIP archive in memory: every entry deflated (method 8) with the level given,
// UTF-8 names, the time of writing. ZIP64 is not written; a package past 4 GiB is refused.
//
// A large entry can be streamed: its bytes are compressed piece by piece on this thread and a
// helper thread while the caller is still producing them (see deflate_pipeline.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/zip/deflate_pipeline.h"

namespace cellora {

class ZipWriter {
  public:
    explicit ZipWriter(int level = 6, std::size_t pieceSize = DeflatePipeline::DefaultPieceSize);
    void add(std::string_view name, std::string_view data);

    // A streamed entry: append its bytes to text() and call pace() every so often (after each
    // row, say); pace() hands a full piece over to be compressed. One entry at a time, ended
    // by close().
    void open(std::string_view name);
    std::string& text() noexcept { return piece_; }
    void pace() {
        if (piece_.size() >= pipeline_.pieceSize()) pipeline_.push(piece_);
    }
    void close();

    // The finished archive; the writer is spent afterwards.
    std::string finish();

  private:
    struct Entry {
        std::string name;
        uint32_t crc, compressed, size, offset;
    };
    void store(std::string name, const DeflatePipeline::Stream& stream);
    void putSharedFields(const Entry& e);

    uint16_t dosTime_, dosDate_;
    std::string out_;
    std::vector<Entry> entries_;
    DeflatePipeline pipeline_;
    std::string openName_;
    std::string piece_;
};

}  // namespace cellora
