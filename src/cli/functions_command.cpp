// cellora-cli functions: the function registry, one tab-separated line per function, sorted by
// name: name, category, minimum and maximum argument counts ("any" for no maximum), volatile
// flag ("true" or "false"), signature text, description text. A function offered in no
// category has an empty category field.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/text.h"
#include "formula/registry.h"

namespace cellora::cli {

int runFunctions(const Args& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "Usage: cellora-cli functions\n");
        return 2;
    }
    std::vector<const FunctionSpec*> specs;
    for (const FunctionSpec& spec : FunctionRegistry::instance().all()) specs.push_back(&spec);
    std::sort(specs.begin(), specs.end(),
              [](const FunctionSpec* a, const FunctionSpec* b) { return a->name < b->name; });
    for (const FunctionSpec* spec : specs) {
        const std::string max = spec->max == Unbounded ? "any" : std::to_string(spec->max);
        std::printf("%s\t%s\t%d\t%s\t%s\t%s\t%s\n", toUtf8(spec->name).c_str(),
                    toUtf8(categoryName(spec->category)).c_str(), spec->min, max.c_str(),
                    spec->isVolatile ? "true" : "false", toUtf8(spec->sig).c_str(),
                    toUtf8(spec->desc).c_str());
    }
    return 0;
}

}  // namespace cellora::cli
