#include "formula/args.h"

namespace cellora {

std::span<const FunctionSpec> dateFunctions() { return {}; }

}  // namespace cellora
