/*
 * Reads a ZIP archive held in memory: the end record, or the ZIP64 record it points to, gives the
 * central directory, from which each entry's name, method, sizes and local header offset are read.
 * Declared sizes are checked against the guards before any entry is extracted. Each entry's data
 * is then found through its local header and copied if stored, inflated whole if deflated, or left
 * as a ZipStream when keepPacked accepts its name. ZipPieceReader inflates such a stream a piece
 * at a time. Every read of archive bytes goes through Bytes, which throws instead of reading past
 * the end.
 */
#include "io/zip/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace cellora {

namespace {

constexpr uint32_t EndSignature = 0x06054b50;
constexpr uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr uint32_t Zip64EndSignature = 0x06064b50;
constexpr uint32_t CentralSignature = 0x02014b50;
constexpr std::size_t EndSize = 22;
constexpr std::size_t LongestEndSearch = 65558;  // the record plus the longest comment

[[noreturn]] void invalid() {
    throw std::runtime_error("invalid zip data");
}

// Little-endian reads that refuse to run past the archive, so a truncated or lying archive
// fails with a message instead of reading beyond the buffer.
struct Bytes {
    std::string_view data;
    void need(uint64_t pos, uint64_t len) const {
        // The position is checked first, so pos + len is never computed and cannot wrap: pos 10,
        // len 4 on 12 bytes fails as 4 > 2.
        if (pos > data.size() || len > data.size() - pos) invalid();
    }
    uint16_t u16(uint64_t pos) const {
        need(pos, 2);
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + pos);
        return static_cast<uint16_t>(p[0] | p[1] << 8);
    }
    uint32_t u32(uint64_t pos) const {
        need(pos, 4);
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + pos);
        return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    // The low 32-bit word comes first, as in the rest of the format.
    uint64_t u64(uint64_t pos) const { return u32(pos) | uint64_t{u32(pos + 4)} << 32; }
};

struct Entry {
    std::string name;
    uint16_t method = 0;
    uint64_t compressed = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
};

// Each byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
std::string latin1ToUtf8(std::string_view s) {
    std::string out;
    for (unsigned char ch : s) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += static_cast<char>(0xC0 | ch >> 6);
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// Scans backwards from the last place a 22-byte end record fits, so the last signature match wins;
// a 100-byte archive starts at 78.
std::size_t findEnd(const Bytes& b) {
    if (b.data.size() < EndSize) invalid();
    const std::size_t last = b.data.size() - EndSize;
    for (std::size_t pos = last;; --pos) {
        // Gives up once the end record plus the longest comment could not reach this far back.
        if (b.data.size() - pos > LongestEndSearch) invalid();
        if (b.u32(pos) == EndSignature) return pos;
        // Stops at 0 before the unsigned position would wrap.
        if (pos == 0) invalid();
    }
}

// The ZIP64 extra field replaces, in this order, each of the 32-bit fields that holds all ones.
void applyZip64Extra(const Bytes& b, uint64_t extra, uint64_t extraLen, Entry& e, bool sizeMax,
                     bool compMax, bool offMax) {
    // Walks the extra area as blocks of id, length and data, stopping at a block that runs past
    // it. In the 0x0001 block only fields whose 32-bit value was all ones are read, in the order
    // size, compressed, offset: if only the offset is maxed, the first 8 bytes are the offset.
    uint64_t pos = extra;
    const uint64_t end = extra + extraLen;
    while (pos + 4 <= end) {
        const uint16_t id = b.u16(pos);
        const uint16_t len = b.u16(pos + 2);
        uint64_t field = pos + 4;
        const uint64_t fieldEnd = field + len;
        if (fieldEnd > end) break;
        if (id == 0x0001) {
            if (sizeMax && field + 8 <= fieldEnd) e.size = b.u64(field), field += 8;
            if (compMax && field + 8 <= fieldEnd) e.compressed = b.u64(field), field += 8;
            if (offMax && field + 8 <= fieldEnd) e.offset = b.u64(field), field += 8;
            return;
        }
        pos = fieldEnd;
    }
}

std::vector<Entry> readDirectory(const Bytes& b) {
    const std::size_t end = findEnd(b);
    uint64_t count = b.u16(end + 10);
    uint64_t dirOffset = b.u32(end + 16);
    // A ZIP64 locator sits just before the end record; its stored offset leads to the ZIP64
    // record, whose 64-bit count and directory offset replace the 16- and 32-bit ones.
    if (end >= 20 && b.u32(end - 20) == Zip64LocatorSignature) {
        const uint64_t rec = b.u64(end - 20 + 8);
        if (b.u32(rec) != Zip64EndSignature) invalid();
        count = b.u64(rec + 32);
        dirOffset = b.u64(rec + 48);
    }
    std::vector<Entry> entries;
    if (count == 0) return entries;
    // Each central record takes at least 46 bytes: a count beyond that is a lie.
    if (count > b.data.size() / 46) invalid();
    entries.reserve(count);
    uint64_t pos = dirOffset;
    for (uint64_t i = 0; i < count; ++i) {
        if (b.u32(pos) != CentralSignature) invalid();
        Entry e;
        const uint16_t flags = b.u16(pos + 8);
        e.method = b.u16(pos + 10);
        e.compressed = b.u32(pos + 20);
        e.size = b.u32(pos + 24);
        const uint16_t nameLen = b.u16(pos + 28);
        const uint16_t extraLen = b.u16(pos + 30);
        const uint16_t commentLen = b.u16(pos + 32);
        e.offset = b.u32(pos + 42);
        // Name, extra field and comment must all lie inside the archive before any of them is
        // read.
        b.need(pos + 46, uint64_t{nameLen} + extraLen + commentLen);
        const std::string_view raw = b.data.substr(pos + 46, nameLen);
        // With flag bit 0x0800 set the name is kept as stored; otherwise it is converted from
        // Latin-1.
        e.name = (flags & 0x0800) ? std::string(raw) : latin1ToUtf8(raw);
        applyZip64Extra(b, pos + 46 + nameLen, extraLen, e, e.size == 0xFFFFFFFF,
                        e.compressed == 0xFFFFFFFF, e.offset == 0xFFFFFFFF);
        entries.push_back(std::move(e));
        pos += 46 + uint64_t{nameLen} + extraLen + commentLen;
    }
    return entries;
}

// Inflates a whole entry into a buffer of the declared size in one Z_FINISH call, so output never
// exceeds that size; a size of 0 skips inflate altogether. The message is copied before
// inflateEnd.
std::string inflateRaw(std::string_view in, uint64_t size) {
    std::string out(size, '\0');
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) throw std::runtime_error("cannot start the decompressor");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    // Sizes past 4 GiB never reach here: the guards stop them first.
    zs.avail_in = static_cast<uInt>(in.size());
    zs.avail_out = static_cast<uInt>(size);
    const int rc = size == 0 ? Z_STREAM_END : inflate(&zs, Z_FINISH);
    const uint64_t produced = zs.total_out;
    std::string message = zs.msg ? zs.msg : "";
    inflateEnd(&zs);
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
        throw std::runtime_error(message.empty() ? "invalid compressed data" : message);
    // Z_BUF_ERROR: the declared size is reached (extra output is dropped) or the input ran out.
    if (rc == Z_BUF_ERROR && zs.avail_out != 0)
        throw std::runtime_error("unexpected end of compressed data");
    // Output that ends before the declared size is cut to the bytes actually produced.
    out.resize(produced);
    return out;
}

}  // namespace

ZipArchive readZip(std::string_view data,
                   const std::function<bool(std::string_view name)>& keepPacked) {
    const Bytes b{data};
    const std::vector<Entry> entries = readDirectory(b);
    uint64_t total = 0;
    for (const Entry& e : entries) {
        // Every entry is checked before any is extracted. Example: three 80 MiB entries each pass
        // the per-entry limit, but the running total reaches 240 MiB on the third and throws.
        if (e.size > ZipMaxEntrySize)
            throw std::runtime_error(
                "The .xlsx file contains an entry that is too large to open safely.");
        total += e.size;
        if (total > ZipMaxTotalSize)
            throw std::runtime_error("The .xlsx file expands to too much data to open safely.");
    }
    ZipArchive out;
    for (const Entry& e : entries) {
        if (e.method != 0 && e.method != 8)
            throw std::runtime_error("unknown compression type " + std::to_string(e.method));
        const uint64_t local = e.offset;
        if (b.u32(local) != 0x04034b50) invalid();
        // Data starts after the 30-byte local header and that header's own name and extra lengths,
        // which may differ from the central directory's.
        const uint64_t start = local + 30 + b.u16(local + 26) + b.u16(local + 28);
        b.need(start, e.compressed);
        const std::string_view packed = data.substr(start, e.compressed);
        // keepPacked is asked only when one is given; kept entries have still passed the size
        // guards above.
        if (keepPacked && keepPacked(e.name)) {
            out.streams[e.name] = ZipStream{packed, e.method, e.size};
        } else if (e.method == 0) {
            // A stored entry is copied up to the smaller of its declared size and the bytes
            // present.
            out.parts[e.name] =
                std::string(packed.substr(0, std::min<uint64_t>(e.size, packed.size())));
        } else {
            out.parts[e.name] = inflateRaw(packed, e.size);
        }
    }
    return out;
}

std::map<std::string, std::string> readZip(std::string_view data) {
    return readZip(data, nullptr).parts;
}

ZipPieceReader::ZipPieceReader(const ZipStream& stream) : stream_(stream) {
    // Stored entries need no decompressor; read() copies them straight from the archive bytes.
    if (stream_.method != 8) return;
    zs_ = std::make_unique<z_stream>();
    if (inflateInit2(zs_.get(), -15) != Z_OK) {
        zs_.reset();
        throw std::runtime_error("cannot start the decompressor");
    }
    zs_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream_.packed.data()));
    // Sizes past 4 GiB never reach here: the guards stop them first.
    zs_->avail_in = static_cast<uInt>(stream_.packed.size());
}

ZipPieceReader::~ZipPieceReader() {
    if (zs_) inflateEnd(zs_.get());
}

bool ZipPieceReader::read(std::string& out, std::size_t piece) {
    // The declared size ends reading even if more deflate data follows.
    if (done_ || produced_ >= stream_.size) return false;
    const std::size_t want =
        static_cast<std::size_t>(std::min<uint64_t>(piece, stream_.size - produced_));
    if (stream_.method == 0) {
        const uint64_t have = std::min<uint64_t>(stream_.size, stream_.packed.size());
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(want, have - produced_));
        out.append(stream_.packed.substr(produced_, n));
        produced_ += n;
        // A stored entry ends when the data present runs out, even if that is short of its
        // declared size.
        done_ = n == 0 || produced_ >= have;
        return n != 0;
    }
    const std::size_t before = out.size();
    // out grows by the full request first and is cut back to what inflate actually wrote.
    out.resize(before + want);
    zs_->next_out = reinterpret_cast<Bytef*>(out.data() + before);
    zs_->avail_out = static_cast<uInt>(want);
    const int rc = inflate(zs_.get(), Z_NO_FLUSH);
    const std::size_t got = want - zs_->avail_out;
    out.resize(before + got);
    produced_ += got;
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
        const std::string message = zs_->msg ? zs_->msg : "";
        throw std::runtime_error(message.empty() ? "invalid compressed data" : message);
    }
    // When the request was not filled and no compressed input is left, the entry is truncated; a
    // filled request may end with avail_in at 0 and still be fine.
    if (rc == Z_STREAM_END) {
        done_ = true;
    } else if (zs_->avail_out != 0 && zs_->avail_in == 0) {
        // Room was left and nothing more can come: the entry stops short of its size.
        throw std::runtime_error("unexpected end of compressed data");
    }
    return got != 0;
}

}  // namespace cellora
