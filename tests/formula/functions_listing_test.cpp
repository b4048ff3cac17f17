// `cellora-cli functions` against functions_listing.tsv: all 132 functions with their
// categories, argument counts, volatile flags, signatures and descriptions, written out
// independently of the code. The family tests leave these facts to this listing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "formula/registry.h"

using namespace cellora;

namespace {

// Each line is stored without its newline, and a final newline adds no empty entry.
std::vector<std::string> linesOf(std::istream& in) {
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The program path comes from the CELLORA_CLI_PATH macro. Its standard output is read in 4096-byte
// chunks until fread returns 0, and pclose must then report exit status 0.
std::vector<std::string> cliListing() {
    FILE* pipe = popen(CELLORA_CLI_PATH " functions", "r");
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
    EXPECT_EQ(pclose(pipe), 0);
    std::istringstream in(text);
    return linesOf(in);
}

// The expected file is found beside this source file through __FILE__, so it is read from the
// source tree at run time.
std::vector<std::string> expectedListing() {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "functions_listing.tsv");
    return linesOf(in);
}

// With no tab, find gives npos and the whole line is the name.
std::string nameOf(const std::string& line) {
    return line.substr(0, line.find('\t'));
}

TEST(FunctionListing, ListsEveryFunctionWithItsExactTexts) {
    const auto listed = cliListing();
    const auto expected = expectedListing();
    ASSERT_EQ(expected.size(), 132u);
    EXPECT_EQ(listed.size(), expected.size());
    // Comparing through a set ignores order: each expected line must appear verbatim somewhere in
    // the output, and the line counts must match.
    const std::set<std::string> lines(listed.begin(), listed.end());
    for (const auto& line : expected) EXPECT_TRUE(lines.count(line)) << line;
}

// Six tabs make seven fields. Strictly rising names mean sorted order with no name listed twice,
// and the line count must equal the registry's.
TEST(FunctionListing, OneLineOfSevenFieldsPerRegisteredFunctionSortedByName) {
    const auto listed = cliListing();
    ASSERT_EQ(listed.size(), FunctionRegistry::instance().all().size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(std::count(listed[i].begin(), listed[i].end(), '\t'), 6) << listed[i];
        if (i > 0) {
            EXPECT_LT(nameOf(listed[i - 1]), nameOf(listed[i]));
        }
    }
}

// Lazy: the branching functions, CHOOSE, and ROW and COLUMN, which read a reference's position.
TEST(FunctionListing, OnlyTheBranchingAndPositionFunctionsAreLazy) {
    // Every listed name must resolve in the registry after conversion from UTF-8, and the names
    // with lazy set must be exactly these eight.
    std::set<std::string> lazy;
    for (const auto& line : expectedListing()) {
        const FunctionSpec* spec = FunctionRegistry::instance().byName(fromUtf8(nameOf(line)));
        ASSERT_NE(spec, nullptr) << line;
        // Each function sets exactly one of fn and lazy.
        EXPECT_NE(spec->fn == nullptr, spec->lazy == nullptr) << line;
        if (spec->lazy) lazy.insert(nameOf(line));
    }
    EXPECT_EQ(lazy, (std::set<std::string>{"CHOOSE", "COLUMN", "IF", "IFERROR", "IFNA", "IFS",
                                           "ROW", "SWITCH"}));
}

}  // namespace
