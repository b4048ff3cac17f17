#pragma once
// Writing a ZIP archive in memory: every entry deflated (method 8) with the level given,
// UTF-8 names, the time of writing. ZIP64 is not written; a package past 4 GiB is refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cellora {

class ZipWriter {
  public:
    explicit ZipWriter(int level = 6);
    void add(std::string_view name, std::string_view data);
    // The finished archive; the writer is spent afterwards.
    std::string finish();

  private:
    struct Entry {
        std::string name;
        uint32_t crc, compressed, size, offset;
    };
    int level_;
    uint16_t dosTime_, dosDate_;
    std::string out_;
    std::vector<Entry> entries_;
};

}  // namespace cellora
