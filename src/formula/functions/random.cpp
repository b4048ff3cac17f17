#include "formula/functions/random.h"

#include <random>

namespace cellora {

double uniformRandom() {
    // One per thread: a workbook opened on a worker thread calculates while the window's does.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    thread_local std::uniform_real_distribution<double> dist(0.0, 1.0);
    return dist(engine);
}

}  // namespace cellora
