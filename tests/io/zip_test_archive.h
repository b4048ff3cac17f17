/*
 * Builds ZIP archives by hand for the tests. Each entry gets a local header with its true size and
 * then its data unchanged. A central directory follows, which may declare a different size, method
 * or ZIP64 layout, then optional ZIP64 end records and the classic end record. The put helpers
 * write little-endian integers, low half first. isZipReadMessage checks that a refusal carries
 * wording the reader is known to produce.
 */
#pragma once
// Hand-built archives for the ZIP tests: stored entries whose declared sizes, methods and
// layout can lie, which no well-behaved writer would produce.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cellora::test {

// Whether a refusal of the ZIP reader carries one of its own messages, or one of zlib's
// messages for raw deflate data, which it passes on.
inline bool isZipReadMessage(std::string_view message) {
    static constexpr std::array<std::string_view, 17> Known = {
        "invalid zip data",
        "invalid compressed data",
        "unexpected end of compressed data",
        "cannot start the decompressor",
        "The .xlsx file contains an entry that is too large to open safely.",
        "The .xlsx file expands to too much data to open safely.",
        // zlib's inflate
        "invalid block type",
        "invalid stored block lengths",
        "too many length or distance symbols",
        "invalid code lengths set",
        "invalid bit length repeat",
        "invalid code -- missing end-of-block",
        "invalid literal/lengths set",
        "invalid distances set",
        "invalid literal/length code",
        "invalid distance code",
        "invalid distance too far back",
    };
    // The method number varies, so a prefix match is used; "unknown compression type 12" passes
    // this way.
    if (message.starts_with("unknown compression type ")) return true;
    return std::find(Known.begin(), Known.end(), message) != Known.end();
}

struct RawEntry {
    std::string name;
    std::string data;  // written as is
    uint16_t method = 0;
    // Only the central directory uses this value; the local header always gives the real data
    // size.
    uint64_t declaredSize = UINT64_MAX;  // the data's size when left as is
    bool zip64 = false;                  // sizes and offset in a ZIP64 extra field
};

inline void put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}
inline void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline void put64(std::string& out, uint64_t v) {
    put32(out, uint32_t(v));
    put32(out, uint32_t(v >> 32));
}

// With no entries, the output is the end record alone (or the ZIP64 records plus it), with counts
// and directory size zero.
inline std::string buildArchive(const std::vector<RawEntry>& entries, bool zip64End = false) {
    std::string out;
    std::vector<uint64_t> offsets;
    for (const RawEntry& e : entries) {
        offsets.push_back(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, e.method);
        // The CRC is left zero in both headers.
        put32(out, 0);
        put32(out, 0);
        put32(out, uint32_t(e.data.size()));
        put32(out, uint32_t(e.data.size()));
        put16(out, uint32_t(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += e.data;
    }
    const uint64_t dir = out.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        // For data "0123456789" with declaredSize 4, the central directory claims 10 packed bytes
        // that inflate to 4.
        const uint64_t size = e.declaredSize == UINT64_MAX ? e.data.size() : e.declaredSize;
        put32(out, 0x02014b50);
        put16(out, 20);
        put16(out, 20);
        put16(out, 0);
        put16(out, e.method);
        put32(out, 0);
        put32(out, 0);
        // Packed size is the real data size and unpacked size is the declared one; under ZIP64
        // both become 0xFFFFFFFF and the real values move to the extra field.
        put32(out, e.zip64 ? 0xFFFFFFFF : uint32_t(e.data.size()));
        put32(out, e.zip64 ? 0xFFFFFFFF : uint32_t(size));
        put16(out, uint32_t(e.name.size()));
        // 28 is the 4-byte extra header plus three 8-byte values.
        put16(out, e.zip64 ? 28 : 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put32(out, 0);
        put32(out, e.zip64 ? 0xFFFFFFFF : uint32_t(offsets[i]));
        out += e.name;
        if (e.zip64) {
            put16(out, 1);
            put16(out, 24);
            // ZIP64 extra order: unpacked size, packed size, then local header offset.
            put64(out, size);
            put64(out, e.data.size());
            put64(out, offsets[i]);
        }
    }
    const uint64_t dirSize = out.size() - dir;
    // The 44-byte ZIP64 record and its locator come before the classic end record, which then
    // holds 0xFFFF and 0xFFFFFFFF markers instead of counts and offset.
    if (zip64End) {
        const uint64_t rec = out.size();
        put32(out, 0x06064b50);
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, entries.size());
        put64(out, entries.size());
        put64(out, dirSize);
        put64(out, dir);
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, rec);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, zip64End ? 0xFFFF : uint32_t(entries.size()));
    put16(out, zip64End ? 0xFFFF : uint32_t(entries.size()));
    put32(out, uint32_t(dirSize));
    put32(out, zip64End ? 0xFFFFFFFF : uint32_t(dir));
    put16(out, 0);
    return out;
}

}  // namespace cellora::test
