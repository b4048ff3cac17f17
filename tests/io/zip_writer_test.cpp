#include "io/zip/zip_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>

#include "io/zip/deflate_pipeline.h"
#include "io/zip/zip_reader.h"

namespace cellora {
namespace {

// Small pieces keep the tests quick; they are still twice the deflate window.
constexpr std::size_t Piece = 65536;

// Text that compresses but is not one repeated pattern: row numbers, a few words.
std::string sample(std::size_t bytes) {
    std::string out;
    static const char* words[] = {"alpha", "beta", "gamma", "delta", "label 17", "&amp;"};
    for (uint32_t i = 0; out.size() < bytes; ++i) {
        out += "<c r=\"A" + std::to_string(i) + "\"><v>" + words[(i * 7) % 6] + "</v></c>";
    }
    out.resize(bytes);
    return out;
}

std::string inflated(const DeflatePipeline::Stream& s) {
    std::string packed;
    for (const std::string& p : s.packed) packed += p;
    EXPECT_EQ(packed.size(), s.packedSize);
    std::string out(s.size + 1, '\0');
    z_stream zs{};
    EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
    zs.next_in = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    EXPECT_EQ(rc, Z_STREAM_END) << "the pieces are one finished deflate stream";
    EXPECT_EQ(zs.avail_in, 0u) << "nothing follows the final block";
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return out;
}

uint32_t crcOf(std::string_view s) {
    return static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(s.data()), s.size()));
}

// Pieces of every kind: several full ones (both threads at work), one shorter than the
// window (the next dictionary spans two pieces), an empty final piece, a final piece given as
// a view larger than a piece.
TEST(DeflatePipeline, PiecesMakeOneStreamWithTheWholeCrc) {
    const std::size_t P = Piece;
    const struct {
        const char* what;
        std::vector<std::size_t> pushed;
        std::size_t last;
    } cases[] = {
        {"one piece", {}, 1000},
        {"empty stream", {}, 0},
        {"many pieces and a short end", {P, P + 17, P, P, P}, 5},
        {"a small piece between big ones", {P, 100, 20000, P}, 300},
        {"empty last piece", {P, P}, 0},
        {"last piece bigger than a piece", {P}, 3 * P + 11},
    };
    DeflatePipeline pipeline(6, Piece);  // reused: each stream starts afresh
    for (const auto& c : cases) {
        std::string whole;
        std::size_t offset = 0;
        const std::string source = sample([&] {
            std::size_t n = c.last;
            for (std::size_t k : c.pushed) n += k;
            return n;
        }());
        for (std::size_t k : c.pushed) {
            std::string piece = source.substr(offset, k);
            offset += k;
            pipeline.push(piece);
            EXPECT_TRUE(piece.empty()) << c.what;
        }
        const DeflatePipeline::Stream s = pipeline.end(std::string_view(source).substr(offset));
        EXPECT_EQ(s.size, source.size()) << c.what;
        EXPECT_EQ(s.crc, crcOf(source)) << c.what;
        EXPECT_EQ(inflated(s), source) << c.what;
    }
}

// Priming each piece with the data before it keeps the ratio of a single pass.
TEST(DeflatePipeline, CompressesAsWellAsOnePass) {
    const std::string source = sample(6 * Piece);
    DeflatePipeline pipeline(6, Piece);
    for (std::size_t at = 0; at + Piece < source.size(); at += Piece)
        pipeline.pushView(std::string_view(source).substr(at, Piece));
    const auto s = pipeline.end(std::string_view(source).substr(5 * Piece));
    uLongf single = compressBound(static_cast<uLong>(source.size()));
    std::string packed(single, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &single,
                        reinterpret_cast<const Bytef*>(source.data()),
                        static_cast<uLong>(source.size()), 6),
              Z_OK);
    EXPECT_LT(s.packedSize, single + single / 100);
    EXPECT_EQ(inflated(s), source);
}

TEST(ZipWriter, StreamedEntriesBesideWholeOnes) {
    const std::string big = sample(5 * Piece + 12345);
    ZipWriter w(6, Piece);
    w.add("first.xml", "<a/>");
    w.open("streamed.xml");
    for (std::size_t at = 0; at < big.size(); at += 1000) {
        w.text() += big.substr(at, 1000);
        w.pace();
    }
    w.close();
    w.open("empty.xml");
    w.close();
    w.add("last.xml", big);
    const auto parts = readZip(w.finish());
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts.at("first.xml"), "<a/>");
    EXPECT_EQ(parts.at("streamed.xml"), big);
    EXPECT_EQ(parts.at("empty.xml"), "");
    EXPECT_EQ(parts.at("last.xml"), big);
}

}  // namespace
}  // namespace cellora
