#pragma once
// The workloads' only source of randomness: splitmix64 from a fixed seed, with the integer and
// decimal draws built on it here rather than taken from <random>, whose distributions may give
// other numbers on another standard library. The same seed gives the same bytes everywhere.

#include <cstdint>
#include <numeric>
#include <vector>

namespace cellora::workloads {

class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 .. n-1. The modulo bias is below 2^-40 for every n used here and, above all, the same on
    // every machine.
    int64_t below(int64_t n) { return static_cast<int64_t>(next() % static_cast<uint64_t>(n)); }

    // A number of whole hundredths (cents) in [0, n): printed, it has at most two decimals.
    double cents(int64_t n) { return static_cast<double>(below(n * 100)) / 100.0; }

    // 0 .. n-1 in a shuffled order (Fisher-Yates).
    std::vector<int64_t> permutation(int64_t n) {
        std::vector<int64_t> out(static_cast<std::size_t>(n));
        std::iota(out.begin(), out.end(), int64_t{0});
        for (int64_t i = n - 1; i > 0; --i) {
            std::swap(out[static_cast<std::size_t>(i)],
                      out[static_cast<std::size_t>(below(i + 1))]);
        }
        return out;
    }

  private:
    uint64_t state_;
};

}  // namespace cellora::workloads
