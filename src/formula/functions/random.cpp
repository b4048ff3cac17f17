#include "formula/functions/random.h"

#include <random>

namespace cellora {

double uniformRandom() {
    static std::mt19937_64 engine{std::random_device{}()};
    static std::uniform_real_distribution<double> dist(0.0, 1.0);
    return dist(engine);
}

}  // namespace cellora
