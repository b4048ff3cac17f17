#include "io/zip/zip_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "io/zip/inflate_ahead.h"
#include "io/zip/zip_writer.h"
#include "tests/io/zip_test_archive.h"

namespace cellora {
namespace {

using test::buildArchive;
using test::RawEntry;

std::string failure(std::string_view bytes) {
    try {
        readZip(bytes);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no failure)";
}

TEST(ZipReader, ReadsWhatTheWriterWrote) {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "row " + std::to_string(i) + "\n";
    ZipWriter w;
    w.add("a.xml", "<a/>");
    w.add("dir/b\xC3\xA9.txt", big);
    w.add("empty", "");
    const auto parts = readZip(w.finish());
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts.at("a.xml"), "<a/>");
    EXPECT_EQ(parts.at("dir/b\xC3\xA9.txt"), big);
    EXPECT_EQ(parts.at("empty"), "");
}

TEST(ZipReader, NamesWithoutTheUtf8FlagAreLatin1) {
    const auto parts = readZip(buildArchive({{"caf\xE9", "x"}}));
    EXPECT_EQ(parts.count("caf\xC3\xA9"), 1u);
}

TEST(ZipReader, Zip64RecordsAndExtraFields) {
    RawEntry e{"xl/workbook.xml", "<workbook/>"};
    e.zip64 = true;
    const auto parts = readZip(buildArchive({e, {"b", "bb"}}, true));
    EXPECT_EQ(parts.at("xl/workbook.xml"), "<workbook/>");
    EXPECT_EQ(parts.at("b"), "bb");
}

TEST(ZipReader, EmptyArchive) {
    EXPECT_TRUE(readZip(buildArchive({})).empty());
}

TEST(ZipReader, Failures) {
    constexpr uint64_t MiB = 1024 * 1024;
    const std::string entryTooLarge =
        "The .xlsx file contains an entry that is too large to open safely.";
    const std::string tooMuch = "The .xlsx file expands to too much data to open safely.";
    std::string good;
    {
        ZipWriter w;
        w.add("xl/workbook.xml", std::string(5000, 'w'));
        good = w.finish();
    }
    std::string corrupt = good;
    corrupt[30 + 15] = static_cast<char>(0xFF);  // the first deflate block: an invalid type
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"not a zip", "hello, this is plain text and no archive at all", "invalid zip data"},
        {"too short", "PK", "invalid zip data"},
        {"entry over 100 MiB", buildArchive({{"a", "x", 0, 101 * MiB}}), entryTooLarge},
        {"total over 200 MiB",
         buildArchive({{"a", "x", 0, 90 * MiB}, {"b", "x", 0, 90 * MiB}, {"c", "x", 0, 30 * MiB}}),
         tooMuch},
        {"unknown method", buildArchive({{"a", "xyz", 12}}), "unknown compression type 12"},
        {"truncated", good.substr(0, good.size() - 30), "invalid zip data"},
        {"cut in the middle", good.substr(0, 60) + good.substr(good.size() - 22),
         "invalid zip data"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(c.bytes), c.message) << c.what;
    // A damaged deflate stream reports the decompressor's own words.
    const std::string damaged = failure(corrupt);
    EXPECT_EQ(damaged, "invalid block type");
}

// Read a piece at a time, an entry comes out as readZip gives it whole, at any piece size; a
// stream that ends early or is damaged fails as the whole read does.
TEST(ZipReader, PiecesAddUpToTheEntry) {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "<row r=\"" + std::to_string(i) + "\"/>";
    ZipWriter w;
    w.add("xl/worksheets/sheet1.xml", big);
    w.add("xl/workbook.xml", "<workbook/>");
    const std::string bytes = w.finish();
    const auto keep = [](std::string_view name) { return name.starts_with("xl/worksheets/"); };
    const ZipArchive archive = readZip(bytes, keep);
    EXPECT_EQ(archive.parts.at("xl/workbook.xml"), "<workbook/>");
    EXPECT_EQ(archive.parts.count("xl/worksheets/sheet1.xml"), 0u);
    const ZipStream stream = archive.streams.at("xl/worksheets/sheet1.xml");
    auto readAll = [](const ZipStream& s, std::size_t piece) {
        ZipPieceReader reader(s);
        std::string out;
        while (reader.read(out, piece)) {
        }
        return out;
    };
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20})
        EXPECT_EQ(readAll(stream, piece), big) << piece;

    // A stored entry stops at its declared size, as a whole read does.
    const std::string stored = buildArchive({{"s", "0123456789", 0, 4}});
    EXPECT_EQ(readAll(readZip(stored, [](std::string_view) { return true; }).streams.at("s"), 3),
              "0123");

    auto failure = [&](const ZipStream& s) -> std::string {
        try {
            readAll(s, 1000);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(no failure)";
    };
    ZipStream cut = stream;
    cut.packed = cut.packed.substr(0, cut.packed.size() / 2);
    EXPECT_EQ(failure(cut), "unexpected end of compressed data");
    std::string damagedBytes(stream.packed);
    damagedBytes[0] = static_cast<char>(0xFF);  // the first deflate block: an invalid type
    ZipStream damaged = stream;
    damaged.packed = damagedBytes;
    EXPECT_EQ(failure(damaged), "invalid block type");
}

// Inflated ahead on a helper thread, an entry comes out as it does read in place, whatever the
// reader's buffer holds already; damage fails with the same words once the reader reaches it;
// a reader that stops early lets the helper go.
TEST(ZipReader, InflatedAheadAsInPlace) {
    std::string big;
    for (int i = 0; i < 60000; ++i) big += "<c r=\"A" + std::to_string(i) + "\"><v>1</v></c>";
    ZipWriter w;
    w.add("xl/worksheets/sheet1.xml", big);
    const std::string bytes = w.finish();
    const ZipStream stream = readZip(bytes, [](std::string_view) {
                                 return true;
                             }).streams.at("xl/worksheets/sheet1.xml");
    for (std::size_t piece : {std::size_t{1000}, std::size_t{65536}, std::size_t{1} << 22}) {
        InflateAhead ahead(stream, piece);
        std::string out = "kept:";  // the scanner's unread tail: the next piece goes after it
        int pieces = 0;
        while (ahead.read(out)) ++pieces;
        EXPECT_EQ(out, "kept:" + big) << piece;
        EXPECT_GE(pieces, static_cast<int>(big.size() / piece)) << piece;
        // Taken into an empty buffer each time, the pieces add up the same.
        InflateAhead again(stream, piece);
        std::string joined, one;
        while (again.read(one)) {
            joined += one;
            one.clear();
        }
        EXPECT_EQ(joined, big) << piece;
    }

    auto failure = [](const ZipStream& s) -> std::string {
        try {
            InflateAhead ahead(s, 4096);
            std::string out;
            while (ahead.read(out)) {
            }
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(no failure)";
    };
    ZipStream cut = stream;
    cut.packed = cut.packed.substr(0, cut.packed.size() / 2);
    EXPECT_EQ(failure(cut), "unexpected end of compressed data");
    std::string damagedBytes(stream.packed);
    damagedBytes[0] = static_cast<char>(0xFF);
    ZipStream damaged = stream;
    damaged.packed = damagedBytes;
    EXPECT_EQ(failure(damaged), "invalid block type");

    for (int reads = 0; reads < 3; ++reads) {
        InflateAhead early(stream, 1000);
        std::string out;
        for (int i = 0; i < reads; ++i) EXPECT_TRUE(early.read(out));
    }
}

// Random byte changes to a valid archive: each read ends in parts or one of the reader's
// messages, never a crash or another exception.
TEST(ZipReader, MutatedArchivesNeverCrash) {
    ZipWriter w;
    w.add("xl/workbook.xml", std::string(3000, 'a') + "<sheets/>");
    w.add("xl/styles.xml", "<styleSheet/>");
    const std::string base = w.finish();
    uint32_t seed = 12345;
    auto rnd = [&] { return seed = seed * 1664525 + 1013904223; };
    int refused = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string bytes = base;
        const int changes = 1 + rnd() % 6;
        for (int k = 0; k < changes; ++k) bytes[rnd() % bytes.size()] = static_cast<char>(rnd());
        if (rnd() % 5 == 0) bytes.resize(rnd() % bytes.size());
        const std::string message = failure(bytes);
        if (message == "(no failure)") continue;
        ++refused;
        EXPECT_TRUE(test::isZipReadMessage(message)) << "round " << round << ": " << message;
    }
    EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace cellora
