#include "formula/args.h"

namespace cellora {

std::span<const FunctionSpec> statisticalFunctions() { return {}; }

}  // namespace cellora
