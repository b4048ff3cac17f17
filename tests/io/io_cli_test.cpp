// cellora-cli convert, cat and set, run as processes.

#include <gtest/gtest.h>

#include <filesystem>

#include "io_test_util.h"

using namespace cellora::test;

namespace {

// Wraps text in single quotes so runCli's shell passes it as one argument, spaces included.
std::string q(const std::string& s) {
    return "'" + s + "'";
}

}  // namespace

TEST(ConvertCli, ConvertsBetweenFormats) {
    ScratchDir dir;
    // Semicolon-separated input with a decimal comma; on the way back the separator becomes a
    // comma, so "1,5" must be quoted, "a;b" is quoted because it held a quote already, and 007
    // keeps its zeros.
    writeBytes(dir / "in.csv", "name;price\nTea;1,5\n\"a;b\";007\n");
    const CliRun toNative = runCli("convert " + q(dir / "in.csv") + " " + q(dir / "book.cellora"));
    EXPECT_EQ(toNative.status, 0) << toNative.out;
    // A successful convert prints nothing at all.
    EXPECT_EQ(toNative.out, "");
    const CliRun back = runCli("convert " + q(dir / "book.cellora") + " " + q(dir / "out.csv"));
    EXPECT_EQ(back.status, 0) << back.out;
    EXPECT_EQ(readBytes(dir / "out.csv"),
              "\xEF\xBB\xBF"
              "name,price\r\nTea,\"1,5\"\r\n\"a;b\",007\r\n");
    // The replacing write leaves no temporary file beside the target.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv.cellora-tmp"));
}

TEST(ConvertCli, AFailedReadWritesNothing) {
    ScratchDir dir;
    // A native file declaring version 2, which the reader refuses; the read fails before anything
    // is written.
    writeBytes(dir / "bad.cellora", R"({"v":2,"styles":[{}],"names":[],"sheets":[]})");
    writeBytes(dir / "keep.csv", "untouched");
    const CliRun r = runCli("convert " + q(dir / "bad.cellora") + " " + q(dir / "keep.csv"));
    // Status 1 means the command ran and failed; status 2, as on the last line of this test, means
    // it was called wrongly, here with only one path.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "Sorry, Cellora couldn't open bad.cellora.\n\nUnsupported Cellora file version\n");
    EXPECT_EQ(readBytes(dir / "keep.csv"), "untouched");

    const CliRun missing = runCli("convert " + q(dir / "none.csv") + " " + q(dir / "x.cellora"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out,
              "Sorry, Cellora couldn't open none.csv.\n\nNo such file or directory (os error 2)\n");
    // The missing input also stops the target from being created.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.cellora"));
    EXPECT_EQ(runCli("convert " + q(dir / "keep.csv")).status, 2);
}

// Running out of memory is told in words, never as the library's "std::bad_alloc".
TEST(ConvertCli, RunningOutOfMemoryIsToldPlainly) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory: it cannot start under a "
                    "memory limit";
#endif
    ScratchDir dir;
    std::string csv;
    // Rows of the form "text0,x,y,z" until the text passes 10 million bytes.
    for (int r = 0; csv.size() < 10'000'000; ++r) csv += "text" + std::to_string(r) + ",x,y,z\n";
    writeBytes(dir / "big.csv", csv);
    // ulimit -v counts in kilobytes, so the CLI gets about 60 MB of address space, too little to
    // convert the file to xlsx.
    const CliRun r =
        runCli("convert " + q(dir / "big.csv") + " " + q(dir / "out.xlsx"), "ulimit -v 60000; ");
    EXPECT_EQ(r.status, 1);
    // The text of std::bad_alloc must not reach the user.
    EXPECT_EQ(r.out.find("bad_alloc"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("There isn't enough memory to finish this command."), std::string::npos)
        << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.xlsx"));
}

TEST(CliCat, PrintsStoredCellsRowByRow) {
    ScratchDir dir;
    const CliRun set =
        runCli("set - " + q(dir / "b.cellora") +
               " 'B1=12%' 'A2==B1*2' 'A1=tab\there' 'Sheet2!C3=x' 'Sheet2!A1=1/2/2024'");
    // Sheet2 does not exist in a new workbook.
    EXPECT_EQ(set.status, 1);
    EXPECT_EQ(set.out, "There is no sheet named \"Sheet2\".\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.cellora"));

    ASSERT_EQ(
        runCli("set - " + q(dir / "b.cellora") + " 'B1=12%' 'A2==B1*2' 'A1=tab\there'").status, 0);
    const CliRun cat = runCli("cat " + q(dir / "b.cellora"));
    EXPECT_EQ(cat.status, 0);
    // Columns are cell, type, stored value and shown text; rows come out row by row, so B1 comes
    // before A2, and the tab in A1 prints as \t.
    EXPECT_EQ(cat.out,
              "A1\ttext\ttab\\there\ttab\\there\n"
              "B1\tnumber\t0.12\t12%\n"
              "A2\tnumber\t0.24\t0.24\n");
    const CliRun formulas = runCli("cat " + q(dir / "b.cellora") + " --formulas");
    // With --formulas the last column shows the formula with its "=" instead of the value's text.
    EXPECT_EQ(formulas.out.substr(formulas.out.rfind("A2")), "A2\tnumber\t0.24\t=B1*2\n");
    const CliRun unknown = runCli("cat " + q(dir / "b.cellora") + " --sheet Nope");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "There is no sheet named \"Nope\" in b.cellora.\n");
    EXPECT_EQ(runCli("cat").status, 2);
}

// A backslash is escaped too, so the typed text a\nb and a cell of two lines print apart.
TEST(CliCat, EscapesBackslashes) {
    ScratchDir dir;
    ASSERT_EQ(runCli("set - " + q(dir / "b.cellora") + " 'A1=a\\nb' 'A2=a\nb' 'A3=C:\\x\\'").status,
              0);
    const CliRun cat = runCli("cat " + q(dir / "b.cellora"));
    EXPECT_EQ(cat.status, 0);
    EXPECT_EQ(cat.out,
              "A1\ttext\ta\\\\nb\ta\\\\nb\n"
              "A2\ttext\ta\\nb\ta\\nb\n"
              "A3\ttext\tC:\\\\x\\\\\tC:\\\\x\\\\\n");
}

TEST(CliSet, TypesIntoAnExistingWorkbook) {
    ScratchDir dir;
    writeBytes(
        dir / "in.cellora",
        R"({"v":1,"styles":[{}],"names":[],"active":1,"sheets":[)"
        R"({"name":"First","cells":[[0,0,5,null,null]],"cols":[],"rows":[],"merges":[],"cf":[],"freeze":[0,0]},)"
        R"({"name":"It's mine","cells":[[0,0,1,"First!A1*2",null]],"cols":[],"rows":[],"merges":[],"cf":[],"freeze":[0,0]}]})");
    const CliRun r = runCli("set " + q(dir / "in.cellora") + " " + q(dir / "out.cellora") +
                            " First!A1=7 B2=01/15/2024 \"'It''s mine'!C1=hi\"");
    ASSERT_EQ(r.status, 0) << r.out;
    // The lower-case "first" still finds the sheet First.
    const CliRun first = runCli("cat " + q(dir / "out.cellora") + " --sheet first");
    EXPECT_EQ(first.out, "A1\tnumber\t7\t7\n");
    // Unqualified cells go to the active sheet; formulas that read the changed cells follow.
    const CliRun active = runCli("cat " + q(dir / "out.cellora") + " --sheet \"It's mine\"");
    EXPECT_EQ(active.out,
              "A1\tnumber\t14\t14\n"
              "C1\ttext\thi\thi\n"
              "B2\tnumber\t45306\t1/15/2024\n");

    // CSV holds the active sheet only, and says so.
    const CliRun csv = runCli("convert " + q(dir / "out.cellora") + " " + q(dir / "out.csv"));
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out,
              "Only the active sheet, It's mine, was saved: a CSV file holds one sheet.\n");
    EXPECT_EQ(readBytes(dir / "out.csv"),
              "\xEF\xBB\xBF"
              "14,,hi\r\n,1/15/2024,\r\n");
}

TEST(CliSet, RefusesBadInputAndWritesNothing) {
    ScratchDir dir;
    const std::string out = q(dir / "out.cellora");
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"A0=1", 2,
         "\"A0=1\" is not CELL=TEXT with a cell such as B3, Sheet2!B3 or 'My sheet'!B3.\n"},
        {"A1", 2, "\"A1\" is not CELL=TEXT with a cell such as B3, Sheet2!B3 or 'My sheet'!B3.\n"},
        {"A1=1 'B1==SUM(1'", 1, "There's a problem with this formula: Missing )\n"},
        {"Other!A1=1", 1, "There is no sheet named \"Other\".\n"},
    };
    for (const auto& c : cases) {
        const CliRun r = runCli("set - " + out + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, c.message) << c.args;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.cellora")) << c.args;
    }
    // set with no assignments is a usage error.
    EXPECT_EQ(runCli("set - " + out).status, 2);
}
