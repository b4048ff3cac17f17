#include "formula/args.h"

namespace cellora {

std::span<const FunctionSpec> textFunctions() { return {}; }

}  // namespace cellora
