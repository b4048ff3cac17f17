#pragma once
// Reading a ZIP archive held wholly in memory, as spreadsheet packages are. Only what those
// packages use is supported: stored and deflated entries, ZIP64 sizes and offsets. Encryption,
// multi-disk archives and data descriptors without central sizes are not. Checksums are not
// verified: a damaged deflate stream is caught by the decompressor.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace cellora {

// Declared-size guards, checked on the central directory before anything is inflated.
inline constexpr uint64_t ZipMaxEntrySize = 104857600;  // 100 MiB
inline constexpr uint64_t ZipMaxTotalSize = 209715200;  // 200 MiB

// Entry name (UTF-8) to its uncompressed bytes. Throws std::runtime_error with a readable
// message for archives that are not ZIP data, too large, or damaged.
std::map<std::string, std::string> readZip(std::string_view bytes);

}  // namespace cellora
