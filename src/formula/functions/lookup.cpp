#include "formula/args.h"

namespace cellora {

std::span<const FunctionSpec> lookupFunctions() { return {}; }

}  // namespace cellora
