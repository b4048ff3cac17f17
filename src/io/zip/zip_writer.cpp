/*
 * Builds a ZIP archive in one string. Each entry's deflated bytes from DeflatePipeline are
 * appended behind a local header as soon as the entry is stored, and its name, CRC, sizes and
 * offset are kept in entries_; finish() then appends the central directory and the end record from
 * that list. A whole entry goes through add(). A streamed entry is opened, filled through text()
 * and pace(), and ended by close(). Every size and offset passes checked32, so an archive beyond
 * 32-bit fields throws rather than being written.
 */
#include "io/zip/zip_writer.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

namespace cellora {

namespace {

// Writes the low 16 bits little-endian, as ZIP fields are laid out; higher bits are dropped.
void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The limit stops at 0xFFFFFFFE because ZIP readers take 0xFFFFFFFF to mean the real value sits in
// a ZIP64 field, which this writer never emits.
uint32_t checked32(std::size_t n) {
    if (n > 0xFFFFFFFEu) throw std::runtime_error("The file is too large to save as .xlsx.");
    return static_cast<uint32_t>(n);
}

}  // namespace

ZipWriter::ZipWriter(int level, std::size_t pieceSize) : pipeline_(level, pieceSize) {
    // The stamp is taken once, so every entry in the archive carries the same DOS time and date.
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The DOS date holds years since 1980, so an earlier clock year is stored as 1980.
    const int year = std::max(tm.tm_year + 1900, 1980);
    // DOS time keeps seconds halved in five bits: 59 seconds is stored as 29, giving two-second
    // steps.
    dosTime_ = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    dosDate_ = static_cast<uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

void ZipWriter::add(std::string_view name, std::string_view data) {
    store(std::string(name), pipeline_.end(data));
}

void ZipWriter::open(std::string_view name) {
    openName_ = name;
    piece_.clear();
}

void ZipWriter::close() {
    // The bytes still in piece_ after the last pace() go into end() as the stream's tail.
    const DeflatePipeline::Stream stream = pipeline_.end(piece_);
    piece_.clear();
    store(std::move(openName_), stream);
}

// The fields a local header and its central directory record have in common, from the version
// needed to the name's length.
void ZipWriter::putSharedFields(const Entry& e) {
    put16(out_, 20);      // version needed: deflate
    put16(out_, 0x0800);  // names are UTF-8
    put16(out_, 8);       // method: deflate
    put16(out_, dosTime_);
    put16(out_, dosDate_);
    put32(out_, e.crc);
    put32(out_, e.compressed);
    put32(out_, e.size);
    put16(out_, static_cast<uint32_t>(e.name.size()));
}

void ZipWriter::store(std::string name, const DeflatePipeline::Stream& stream) {
    // The offset is taken before the local header is written, so it points at that header's
    // signature.
    Entry e{std::move(name), stream.crc, checked32(stream.packedSize), checked32(stream.size),
            checked32(out_.size())};
    put32(out_, 0x04034b50);
    putSharedFields(e);
    put16(out_, 0);  // extra
    out_ += e.name;
    for (const std::string& packed : stream.packed) out_ += packed;
    entries_.push_back(std::move(e));
}

std::string ZipWriter::finish() {
    // The directory starts right after the last entry's data.
    const uint32_t dirStart = checked32(out_.size());
    for (const Entry& e : entries_) {
        put32(out_, 0x02014b50);
        put16(out_, 20);  // made by: MS-DOS attributes, version 2.0
        putSharedFields(e);
        put16(out_, 0);  // extra
        put16(out_, 0);  // comment
        put16(out_, 0);  // disk
        put16(out_, 0);  // internal attributes
        put32(out_, 0);  // external attributes
        put32(out_, e.offset);
        out_ += e.name;
    }
    const uint32_t dirSize = checked32(out_.size() - dirStart);
    put32(out_, 0x06054b50);
    // Disk numbers are zero: a single-disk archive.
    put16(out_, 0);
    put16(out_, 0);
    // The entry count goes in twice, once for this disk and once in total.
    put16(out_, static_cast<uint32_t>(entries_.size()));
    put16(out_, static_cast<uint32_t>(entries_.size()));
    put32(out_, dirSize);
    put32(out_, dirStart);
    put16(out_, 0);
    return std::move(out_);
}

}  // namespace cellora
