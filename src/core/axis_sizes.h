#pragma once
// Row heights or column widths of one sheet: a default and sparse overrides, with prefix sums
// rebuilt lazily so offset queries stay logarithmic. A size of 0 hides the row or column.

#include <cstdint>
#include <map>
#include <vector>

namespace cellora {

class AxisSizes {
  public:
    explicit AxisSizes(double def = 64) : def_(def) {}

    double def() const noexcept { return def_; }
    void setDef(double def) {
        def_ = def;
        touch();
    }
    const std::map<int32_t, double>& sizes() const noexcept { return sizes_; }
    // Replaces the overrides wholesale (loaders, structural edits).
    void setSizes(std::map<int32_t, double> sizes) {
        sizes_ = std::move(sizes);
        touch();
    }

    double size(int32_t i) const;
    void set(int32_t i, double v);
    void clear();
    void touch() noexcept { dirty_ = true; }

    double top(int32_t i) const;
    double total(int32_t n) const { return top(n); }
    int32_t at(double pos, int32_t count) const;

    friend bool operator==(const AxisSizes& a, const AxisSizes& b) {
        return a.def_ == b.def_ && a.sizes_ == b.sizes_;
    }

  private:
    void rebuild() const;

    double def_;
    std::map<int32_t, double> sizes_;
    mutable std::vector<int32_t> idx_;
    mutable std::vector<double> cum_;
    mutable bool dirty_ = true;
};

}  // namespace cellora
