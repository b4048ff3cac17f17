#pragma once
// The one uniform pseudo-random source that RAND and RANDBETWEEN draw from.

namespace cellora {

// Uniform in [0, 1).
double uniformRandom();

}  // namespace cellora
