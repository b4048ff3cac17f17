/*
 * Runs the built command-line program through the shell and checks its printed output and exit
 * code for evaluation, refused input and help. The cli helper sends stderr into stdout, reads the
 * pipe to its end and turns the wait status into an exit code. Each test then compares that text
 * exactly, where a result prints as its kind, a tab and its value.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

// Captured output of one run; status is the process exit code, or -1 when the pipe could not be
// opened or the program did not exit normally.
struct CliRun {
    std::string out;
    int status;
};

// Runs cellora-cli with the given arguments (already shell-quoted) and captures stdout and stderr.
CliRun cli(const std::string& args) {
    // Appending 2>&1 makes error messages land in out too, so refusals can be compared as text.
    const std::string command = std::string(CELLORA_CLI_PATH) + " " + args + " 2>&1";
    CliRun run{"", -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf{};
    // fread returns 0 at the end of output, which ends the loop; each partial read is appended as
    // it comes.
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe))
        run.out.append(buf.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(CliEval, PrintsKindAndValue) {
    struct Case {
        std::string args;
        std::string out;
    };
    // Each --set fills a cell before the formula runs. 3/14/2024 becomes serial 45365, so A1+1
    // prints 45366. A2==A1*10 gives A2 the formula =A1*10 and A3 holds text, so SUM gives 1+10=11.
    // An array result prints its first element.
    const Case cases[] = {
        {"eval '=1+2*3'", "number\t7\n"},
        {"eval '=A1' --set A1=5", "number\t5\n"},
        {"eval '=A1+1' --set A1=3/14/2024", "number\t45366\n"},
        {"eval '=A1' --set 'A1=1,234'", "number\t1234\n"},
        {"eval '=A1&\"!\"' --set A1=hi", "text\thi!\n"},
        {"eval '=A1>0' --set A1=TRUE", "logical\tTRUE\n"},
        {"eval '=1/0'", "error\t#DIV/0!\n"},
        {"eval '=SUM(A1:A3)' --set A1=1 --set A2==A1*10 --set A3=x", "number\t11\n"},
        {"eval '1/3'", "number\t0.333333333333333\n"},
        {"eval '=SUMPRODUCT({1,2,3},{4,5,6})'", "number\t32\n"},
        {"eval '=INDEX({1,2;3,4},2,1)'", "number\t3\n"},
        {"eval '=A1*10' --set 'A1=={3,4}'", "number\t30\n"},
        {"eval '={\"a\",1}'", "text\ta\n"},
    };
    for (const auto& c : cases) {
        CliRun r = cli(c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}

// The formula's cell is one nothing it reads and nothing typed touches; formulas that read
// nothing keep the old place after the typed cells (COLUMN and ROW show where).
TEST(CliEval, PlacesTheFormulaWhereNothingItReadsIs) {
    // Traced: =ROW()*100+COLUMN()+SUM(1:1) reads row 1, where C1 is typed, so it lands in A2 and
    // prints 2*100+1+5 = 206. The 2:5 case lands in A6 and prints 600+1+7 = 608.
    const std::pair<std::string, std::string> cases[] = {
        {"eval '=ISBLANK(A1)'", "logical\tTRUE\n"},
        {"eval '=MAX(A1,-5)'", "number\t-5\n"},
        {"eval '=COLUMN()'", "number\t1\n"},
        {"eval '=COLUMN()' --set B3=1", "number\t3\n"},
        {"eval '=COLUMN()+0*D7'", "number\t5\n"},
        {"eval '=COLUMN()+SUM(A:B)' --set A9=2", "number\t5\n"},
        {"eval '=COLUMN()+0*SUM(B2:C2)' --set E1=1", "number\t6\n"},
        {"eval '=ROW()*100+COLUMN()+SUM(1:1)' --set C1=5", "number\t206\n"},
        {"eval '=ROW()*100+COLUMN()+SUM(2:5)' --set A5=7", "number\t608\n"},
    };
    for (const auto& [args, out] : cases) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.out, out) << args;
    }
}

TEST(CliEval, RefusesWhatDoesNotParse) {
    CliRun r = cli("eval '=1+'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Unexpected end\n");
    r = cli("eval '=A1' --set 'A1==SUM(1'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Missing )\n");
    // Q is not a cell address, and a bad --set argument exits with 2 rather than the parse-failure
    // code 1.
    r = cli("eval '=1' --set Q=3");
    EXPECT_EQ(r.status, 2);
    // A ragged array constant is refused like any other parse failure, with exit code 1 and the
    // message alone.
    r = cli("eval '={1,2;3}'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Every row of an array constant needs as many values as the first\n");
}

TEST(CliEval, HelpListsTheCommands) {
    CliRun r = cli("--help");
    EXPECT_EQ(r.status, 0);
    // Only fragments of the help text are searched for, so its wording elsewhere may change
    // freely.
    EXPECT_NE(r.out.find("eval FORMULA"), std::string::npos);
    EXPECT_NE(r.out.find("whole-row reference"), std::string::npos);
    EXPECT_NE(r.out.find("backslash are shown as \\t, \\n, \\r and \\\\."), std::string::npos);
}
