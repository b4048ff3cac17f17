/*
 * Writes a deflated ZIP archive into one growing string. Each add call appends a local header,
 * then the deflated data, then goes back to fill in the compressed size once it is known, and
 * remembers what the central directory needs. finish appends that directory and the end record
 * from the remembered entries and hands the bytes over, so it must be the last call.
 */
#include "zip_package.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>

namespace cellora::workloads {

namespace {

constexpr int Level = 6;                                // what spreadsheet programs write
constexpr uint16_t DosDate = (44 << 9) | (1 << 5) | 1;  // 2024-01-01
constexpr uint16_t DosTime = 0;

void put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The bound is inclusive, so exactly 4294967295 bytes is refused as well as anything larger.
uint32_t fits32(std::size_t n) {
    if (n >= std::numeric_limits<uint32_t>::max()) {
        throw std::runtime_error("a package part past 4 GiB needs ZIP64, which is not written");
    }
    return static_cast<uint32_t>(n);
}

// Raw deflate (no zlib header), appended to out.
void deflateInto(std::string& out, std::string_view data) {
    z_stream z{};
    // The negative window size makes zlib write bare deflate data with no header or checksum,
    // which is what a ZIP entry holds; the CRC goes in the headers instead.
    if (deflateInit2(&z, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib could not start deflating");
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    // avail_in is a 32-bit count, so the whole input has to fit in it in one go.
    z.avail_in = fits32(data.size());
    char buf[1 << 16];
    int rc;
    // With Z_FINISH, deflate returns Z_OK while output is still pending and the buffer filled up.
    // The loop drains 64 KiB at a time until Z_STREAM_END arrives.
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = deflate(&z, Z_FINISH);
        out.append(buf, sizeof buf - z.avail_out);
    } while (rc == Z_OK);
    // The stream is released before the result is checked, so a failure does not leak zlib's
    // state.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib failed while deflating");
}

}  // namespace

void ZipPackage::add(std::string_view name, std::string_view data) {
    // The offset is where this local header starts. The CRC and compressed size are not known yet.
    Entry e{std::string(name), 0, 0, fits32(data.size()), fits32(out_.size())};
    e.crc =
        static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    std::string header;
    put32(header, 0x04034b50);
    put16(header, 20);      // version needed: deflate
    put16(header, 0x0800);  // names are UTF-8
    put16(header, 8);
    put16(header, DosTime);
    put16(header, DosDate);
    put32(header, e.crc);
    // The header is 18 bytes long at this point (signature, version, flags, method, time, date,
    // CRC), so the patch later lands at offset + 18.
    const std::size_t compressedAt = header.size();
    put32(header, 0);  // compressed size, patched below
    put32(header, e.size);
    put16(header, static_cast<uint32_t>(name.size()));
    // This is the length of the extra field; none is written.
    put16(header, 0);
    header += name;
    out_ += header;
    const std::size_t start = out_.size();
    deflateInto(out_, data);
    e.compressed = fits32(out_.size() - start);
    std::string size;
    put32(size, e.compressed);
    // The four zero bytes are overwritten in place now that the deflated length is known.
    out_.replace(e.offset + compressedAt, 4, size);
    entries_.push_back(std::move(e));
}

std::string ZipPackage::finish() {
    const uint32_t dirAt = fits32(out_.size());
    for (const Entry& e : entries_) {
        put32(out_, 0x02014b50);
        put16(out_, 20);  // made by
        put16(out_, 20);
        put16(out_, 0x0800);
        put16(out_, 8);
        put16(out_, DosTime);
        put16(out_, DosDate);
        put32(out_, e.crc);
        put32(out_, e.compressed);
        put32(out_, e.size);
        put16(out_, static_cast<uint32_t>(e.name.size()));
        put16(out_, 0);  // extra
        put16(out_, 0);  // comment
        put16(out_, 0);  // disk
        put16(out_, 0);  // internal attributes
        put32(out_, 0);  // external attributes
        put32(out_, e.offset);
        out_ += e.name;
    }
    // The directory starts right after the last entry's data, and its size is everything appended
    // since then.
    const uint32_t dirSize = fits32(out_.size()) - dirAt;
    put32(out_, 0x06054b50);
    put16(out_, 0);
    put16(out_, 0);
    // The entry count is written twice, once for this disk and once in total, and a single disk is
    // always used.
    put16(out_, static_cast<uint32_t>(entries_.size()));
    put16(out_, static_cast<uint32_t>(entries_.size()));
    put32(out_, dirSize);
    put32(out_, dirAt);
    put16(out_, 0);
    return std::move(out_);
}

}  // namespace cellora::workloads
