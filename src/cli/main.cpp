// cellora-cli: the headless tool over the engine. Everything a user can do to a workbook can be
// done, tested and timed through it.

#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "cli/commands.h"

namespace cellora::cli {

namespace {

// Prints one entry per row of the commands() table, in table order: the name and usage on one line
// and the summary indented below, then the --help entry that main handles itself.
void printHelp() {
    std::puts("cellora-cli: the Cellora spreadsheet engine without a window.\n");
    std::puts("Usage: cellora-cli COMMAND [ARGUMENTS]\n\nCommands:");
    for (const auto& c : commands()) {
        std::printf("  %s %s\n      %s\n", c.name, c.usage, c.summary);
    }
    std::puts("  --help\n      Show this help.");
}

}  // namespace

// The commands the table below dispatches to; each receives the arguments after the command name,
// and its return value becomes the exit status.
int runCat(const Args&);
int runConvert(const Args&);
int runEval(const Args&);
int runFormat(const Args&);
int runFunctions(const Args&);
int runSet(const Args&);

// Built once, on the first call, as a function-local static; main walks it in order and runs the
// first entry whose name matches exactly, so a repeated name would never be reached.
const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"cat", "FILE [--sheet NAME] [--formulas]",
         "Prints every stored cell of a sheet (the first unless named), row by row: address, "
         "kind, value and displayed text (the formula with --formulas), tab-separated. Inside "
         "a field a tab, line feed, carriage return and backslash are shown as \\t, \\n, \\r "
         "and \\\\.",
         runCat},
        {"convert", "IN OUT",
         "Reads IN and writes OUT, each in the format its extension names (.cellora, .csv, "
         ".txt read only, otherwise .xlsx).",
         runConvert},
        {"eval", "FORMULA [--set CELL=TEXT]...",
         "Types each TEXT into its CELL of a new sheet, then prints the kind and value of "
         "FORMULA. The formula sits in row 1, in the column after every column its references "
         "and the typed cells reach; when a whole-row reference leaves no such column, in "
         "column A of the row after every row they reach.",
         runEval},
        {"format", "VALUE CODE",
         "Shows a value through a number format code, then the colour the code gives.", runFormat},
        {"functions", "",
         "Lists every function: name, category, argument counts, volatile flag, signature and "
         "description, tab-separated.",
         runFunctions},
        {"set", "IN OUT CELL=TEXT...",
         "Opens IN (\"-\" for a new workbook), types each TEXT into its CELL (B3 on the active "
         "sheet, Sheet2!B3 on another) in one transaction, recalculates and writes OUT.",
         runSet},
    };
    return table;
}

}  // namespace cellora::cli

int main(int argc, char** argv) {
    using namespace cellora::cli;
    // Past a file-size limit a write fails with "File too large" and the save reports it; the
    // signal the system sends first would end the command without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Checked before argv[1] is read, so running with no command prints help rather than building
    // a string from a null argv[1]; help exits with 0.
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        printHelp();
        return 0;
    }
    const std::string name = argv[1];
    for (const auto& c : commands()) {
        if (name == c.name) {
            // Only the command's own arguments: for cellora-cli cat book.xlsx --formulas, args
            // holds book.xlsx and --formulas.
            Args args(argv + 2, argv + argc);
            try {
                return c.run(args);
            } catch (const std::bad_alloc&) {
                std::fprintf(stderr, "%s\n", OutOfMemory);
                return 1;
            } catch (const std::length_error&) {
                std::fprintf(stderr, "%s\n", OutOfMemory);
                return 1;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
        }
    }
    std::fprintf(stderr, "cellora-cli: unknown command \"%s\". Run cellora-cli --help.\n",
                 name.c_str());
    // Exit status 2, as for a usage error inside a command; 1 is left for a command that ran and
    // failed.
    return 2;
}
