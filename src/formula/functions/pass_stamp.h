#pragma once
// Which recalculation pass of which workbook a cache of cell values was filled in. The lookup
// indexes and the criteria groupings hold for one pass at most: formula values may change at
// the next pass without a cell write (volatile functions), and any write moves the data version.

#include <cstdint>

#include "core/workbook.h"

namespace cellora {

class PassStamp {
  public:
    // True when the stamp was taken in another pass (or for another workbook) and has now moved
    // to the current one: the caller drops everything it cached.
    bool renew(const Workbook& wb) noexcept {
        if (serial_ == wb.serial() && dataVersion_ == wb.dataVersion() &&
            calcGeneration_ == wb.calcGeneration()) {
            return false;
        }
        serial_ = wb.serial();
        dataVersion_ = wb.dataVersion();
        calcGeneration_ = wb.calcGeneration();
        return true;
    }

  private:
    uint64_t serial_ = 0;  // workbook serials start at 1
    uint64_t dataVersion_ = 0;
    uint64_t calcGeneration_ = 0;
};

}  // namespace cellora
