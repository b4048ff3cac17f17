// Files by path: the format each extension selects, reading with the size limit and the system's
// messages, and writing by replacing the target.

#include "io/file_formats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "io/file_error.h"
#include "io/native_format.h"
#include "io_test_util.h"

using namespace cellora;
using namespace cellora::test;

namespace {

template <typename Fn>
std::string failureOf(Fn&& fn) {
    try {
        fn();
    } catch (const FileError& e) {
        return e.what();
    }
    return "(no failure)";
}

}  // namespace

TEST(FileFormat, ExtensionsSelectReadersAndWriters) {
    struct Case {
        const char* path;
        FileKind read, write;
    };
    const Case cases[] = {
        {"a/b/Book.cellora", FileKind::Cellora, FileKind::Cellora},
        {"REPORT.CSV", FileKind::Csv, FileKind::Csv},
        {"notes.Txt", FileKind::Csv, FileKind::Xlsx},  // .txt is read only
        {"Budget.xlsx", FileKind::Xlsx, FileKind::Xlsx},
        {"no-extension", FileKind::Xlsx, FileKind::Xlsx},
        {"dir.csv/file", FileKind::Xlsx, FileKind::Xlsx},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readKindOf(c.path), c.read) << c.path;
        EXPECT_EQ(writeKindOf(c.path), c.write) << c.path;
    }
    EXPECT_EQ(fileNameOf("/tmp/x/Book.cellora"), "Book.cellora");
    EXPECT_EQ(fileNameOf("Book.cellora"), "Book.cellora");
}

TEST(FileFormat, OpensByExtension) {
    ScratchDir dir;
    writeBytes(dir / "notes.txt", "a;b\n1;2\n");
    OpenedBook txt = openFile(dir / "notes.txt");
    EXPECT_EQ(txt.kind, FileKind::Csv);
    EXPECT_EQ(txt.wb->sheets()[0]->get(1, 1)->v, Value::number(2));

    auto wb = richBook();
    writeBytes(dir / "Book.CELLORA", serializeBook(*wb, 1));
    OpenedBook native = openFile(dir / "Book.CELLORA");
    EXPECT_EQ(native.kind, FileKind::Cellora);
    EXPECT_EQ(native.active, 1);
    expectSameBook(*wb, *native.wb);

    EXPECT_EQ(failureOf([&] { openFile(dir / "missing.csv"); }),
              "No such file or directory (os error 2)");
    EXPECT_EQ(failureOf([&] { openFile(dir.path().string() + "/"); }),
              "Is a directory (os error 21)");
}

TEST(FileFormat, RefusesFilesOver256MiB) {
    ScratchDir dir;
    // Sparse files: the limit is checked before anything is read.
    for (const auto& [size, ok] : {std::pair{268435456, true}, std::pair{268435457, false}}) {
        const std::string path = dir / "big.csv";
        writeBytes(path, "");
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        const std::string failure = failureOf([&] { readFileBytes(path); });
        EXPECT_EQ(failure, ok ? "(no failure)" : "File is too large to open (over 256 MB)");
    }
}

TEST(FileFormat, WritesByReplacingTheTarget) {
    ScratchDir dir;
    const std::string target = dir / "out.csv";
    writeBytes(target, "old");
    writeFileReplacing(target, "new bytes");
    EXPECT_EQ(readBytes(target), "new bytes");
    EXPECT_FALSE(std::filesystem::exists(target + ".cellora-tmp"));

    // A target that cannot be replaced stays as it was, and no temporary file is left behind.
    const std::string folder = dir / "taken.csv";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(failureOf([&] { writeFileReplacing(folder, "x"); }), "Is a directory (os error 21)");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(folder + ".cellora-tmp"));
    EXPECT_EQ(failureOf([&] { writeFileReplacing(dir / "no/such/dir.csv", "x"); }),
              "No such file or directory (os error 2)");
}

// Bytes handed over in pieces land whole; a producer that fails half way leaves the target as
// it was and no temporary file, whether the failure is its own or the disk's.
TEST(FileFormat, WritesPiecesByReplacingTheTarget) {
    ScratchDir dir;
    const std::string target = dir / "out.csv";
    writeBytes(target, "old");
    writeFileReplacingFrom(target, [](const ByteSink& sink) {
        sink("one,");
        sink("");
        sink("two\r\n");
    });
    EXPECT_EQ(readBytes(target), "one,two\r\n");

    struct Failed {};
    EXPECT_THROW(writeFileReplacingFrom(target,
                                        [](const ByteSink& sink) {
                                            sink("half of it");
                                            throw Failed{};
                                        }),
                 Failed);
    EXPECT_EQ(readBytes(target), "one,two\r\n");
    EXPECT_FALSE(std::filesystem::exists(target + ".cellora-tmp"));
}

// A sheet whose text runs to several pieces is saved as the same bytes the whole text has.
TEST(FileFormat, LargeCsvSavesAsItsWholeText) {
    ScratchDir dir;
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    for (int32_t r = 0; r < 120000; ++r) {
        wb.putRaw(s, cellKeyOf(r, 0), CellRecord::ofValue(Value::number(r * 1.25)));
        wb.putRaw(s, cellKeyOf(r, 2), CellRecord::ofValue(Value::text(u"a, \"quoted\" text")));
    }
    s.recomputeBounds();
    const std::string whole = writeCsv(wb, s);
    ASSERT_GT(whole.size(), std::size_t{3} << 20);
    std::vector<std::size_t> pieces;
    std::string joined;
    writeCsv(wb, s, [&](std::string_view piece) {
        pieces.push_back(piece.size());
        joined += piece;
    });
    EXPECT_GE(pieces.size(), 3u);
    EXPECT_EQ(joined, whole);
    saveFile(dir / "big.csv", wb, 0);
    EXPECT_EQ(readBytes(dir / "big.csv"), whole);
}

TEST(FileFormat, CsvSavesTheActiveSheet) {
    Workbook wb;
    Sheet& second = wb.addSheet(u"Two");
    wb.setValue(*wb.sheets()[0], 0, 0, Value::text(u"first"));
    wb.setValue(second, 0, 0, Value::text(u"second"));
    EXPECT_EQ(fileBytes(wb, 1, FileKind::Csv),
              "\xEF\xBB\xBF"
              "second\r\n");
    EXPECT_EQ(fileBytes(wb, 0, FileKind::Csv),
              "\xEF\xBB\xBF"
              "first\r\n");
}

// Styles saved out to XFD1048576 (a whole row formatted, as some writers store it) are no data:
// the CSV holds the data's rows and columns only, before and after a trip through each format,
// and the styles themselves survive the trip.
TEST(FileFormat, StyledEmptinessAddsNothingToCsv) {
    Workbook wb;
    Sheet& s = *wb.sheets()[0];
    StyleRecord fill;
    fill.fill = u"#ffff00";
    const StyleId f = wb.styleIndex(fill);
    for (int32_t c = 2; c < MaxCols; ++c) wb.putRaw(s, cellKeyOf(0, c), CellRecord::ofValue({}, f));
    wb.putRaw(s, cellKeyOf(MaxRows - 1, MaxCols - 1), CellRecord::ofValue({}, f));
    wb.putRaw(s, cellKeyOf(0, 0), CellRecord::ofValue(Value::text(u"a"), f));
    wb.putRaw(s, cellKeyOf(1, 1), CellRecord::ofFormula(u"1+1"));
    s.recomputeBounds();
    wb.rebuildDeps();
    wb.recalcAll();
    const std::string csv =
        "\xEF\xBB\xBF"
        "a,\r\n,2\r\n";
    EXPECT_EQ(fileBytes(wb, 0, FileKind::Csv), csv);
    for (FileKind kind : {FileKind::Xlsx, FileKind::Cellora}) {
        const OpenedBook back = parseFile(fileBytes(wb, 0, kind), kind);
        const Sheet& t = *back.wb->sheets()[0];
        EXPECT_EQ(fileBytes(*back.wb, 0, FileKind::Csv), csv);
        ASSERT_NE(t.get(MaxRows - 1, MaxCols - 1), nullptr);
        EXPECT_EQ(back.wb->styleOf(t.get(MaxRows - 1, MaxCols - 1)->s).fill, u"#ffff00");
        EXPECT_EQ(t.cells.size(), s.cells.size());
    }
}
