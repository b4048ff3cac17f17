/*
 * Keeps a default size and a map of overrides; every change marks the prefix table stale, and
 * top() rebuilds it on the next query. top(i) is i times the default plus the surplus of each
 * override below i: with default 20 and index 2 at 50, top(5) is 100 + 30 = 130, and at()
 * binary-searches those tops.
 */
#include "core/axis_sizes.h"

#include <algorithm>

namespace cellora {

double AxisSizes::size(int32_t i) const {
    auto it = sizes_.find(i);
    return it == sizes_.end() ? def_ : it->second;
}

void AxisSizes::set(int32_t i, double v) {
    if (v == def_) {
        sizes_.erase(i);
    } else {
        sizes_[i] = v;
    }
    dirty_ = true;
}

void AxisSizes::clear() {
    sizes_.clear();
    dirty_ = true;
}

void AxisSizes::rebuild() const {
    idx_.clear();
    cum_.clear();
    idx_.reserve(sizes_.size());
    cum_.reserve(sizes_.size());
    double sum = 0;
    for (const auto& [i, v] : sizes_) {
        sum += v - def_;
        idx_.push_back(i);
        cum_.push_back(sum);
    }
    dirty_ = false;
}

double AxisSizes::top(int32_t i) const {
    if (dirty_) rebuild();
    const auto t = std::lower_bound(idx_.begin(), idx_.end(), i) - idx_.begin();
    double out = static_cast<double>(i) * def_;
    if (t > 0) out += cum_[static_cast<std::size_t>(t - 1)];
    return out;
}

int32_t AxisSizes::at(double pos, int32_t count) const {
    if (pos <= 0 || count <= 0) return 0;
    int32_t lo = 0, hi = count - 1;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo + 1) / 2;
        if (top(mid) <= pos) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

}  // namespace cellora
