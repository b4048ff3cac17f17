#pragma once
// The subcommands of cellora-cli. Each takes the arguments after its own name and returns the
// process exit status. Messages for the user go to standard error.

#include <string>
#include <vector>

namespace cellora::cli {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;    // the arguments, as the help shows them
    const char* summary;  // one line for the help
    int (*run)(const Args& args);
};

const std::vector<Command>& commands();

// What a command says when memory runs out, in place of the library's "std::bad_alloc".
inline constexpr const char* OutOfMemory =
    "There isn't enough memory to finish this command. Close other programs or try a smaller "
    "file.";

}  // namespace cellora::cli
