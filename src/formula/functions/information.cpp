#include "formula/args.h"

namespace cellora {

std::span<const FunctionSpec> informationFunctions() { return {}; }

}  // namespace cellora
