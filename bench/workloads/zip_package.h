#pragma once
// A ZIP archive of deflated entries, as an .xlsx package is. Every entry carries the same fixed
// date, so one workload always gives the same bytes. No ZIP64: an entry or archive past 4 GiB
// is refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cellora::workloads {

class ZipPackage {
  public:
    void add(std::string_view name, std::string_view data);
    std::string finish();

  private:
    struct Entry {
        std::string name;
        uint32_t crc, compressed, size, offset;
    };
    std::string out_;
    std::vector<Entry> entries_;
};

}  // namespace cellora::workloads
