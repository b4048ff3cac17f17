// cellora-cli format VALUE CODE, run as a process.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct CliRun {
    std::string out;
    int status = -1;
};

// `args` are already quoted for the shell.
CliRun runCli(const std::string& args) {
    // The path comes from the CELLORA_CLI_PATH macro, wrapped in single quotes; stderr is merged
    // into the captured text so usage messages show up in out.
    const std::string command = std::string("'") + CELLORA_CLI_PATH + "' format " + args + " 2>&1";
    CliRun r;
    FILE* pipe = popen(command.c_str(), "r");
    // When the shell cannot be started, out stays empty and status stays -1, which fails every
    // status check.
    if (!pipe) return r;
    std::array<char, 256> buf;
    while (std::fgets(buf.data(), buf.size(), pipe)) r.out += buf.data();
    const int status = pclose(pipe);
    // A run that ends other than by exiting, such as by a signal, is reported as -1 instead of an
    // exit code.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(FormatCli, PrintsTheTextAndTheColour) {
    struct Case {
        const char* value;
        const char* code;
        const char* out;
    };
    const Case cases[] = {
        {"1234.5", "#,##0.00", "1,234.50\n"},
        {"-5", "0.00", "-5.00\n"},
        {"45365", "dddd, mmmm d, yyyy", "Thursday, March 14, 2024\n"},
        {"-1234", "#,##0 ;[Red](#,##0)", "(1,234)\n#e00000\n"},
        {"1e3", "0", "1000\n"},
        {".5", "0%", "50%\n"},
        {"true", "0.00", "TRUE\n"},
        {"#n/a", "0", "#N/A\n"},
        {"1,234", "0.00", "1,234\n"},  // not a plain decimal: text, shown unchanged
        {"Bob", "[Blue]\"Hi \"@", "Hi Bob\n#0000ff\n"},
        {"5", "0* ", "5\n"},
    };
    for (const auto& c : cases) {
        const CliRun r = runCli(std::string("'") + c.value + "' '" + c.code + "'");
        EXPECT_EQ(r.status, 0) << c.value << " " << c.code;
        EXPECT_EQ(r.out, c.out) << c.value << " " << c.code;
    }
}

TEST(FormatCli, WrongArgumentsGiveUsage) {
    const CliRun r = runCli("5");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("Usage: cellora-cli format VALUE CODE"), std::string::npos) << r.out;
}
