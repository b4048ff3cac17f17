#pragma once
// Fill and series: extending a block of seed cells into the cells next to it. Copy mode repeats
// the seeds; series mode continues the patterns it recognises in constant values (progressions
// and trends of numbers, day and month names, texts ending in a number) and copies the rest.
// Formulas always move with their target and styles always travel with their seed.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "core/address.h"
#include "core/cell_record.h"

namespace cellora {

class Workbook;
class Sheet;

enum class FillDirection : uint8_t { Down, Up, Right, Left };
enum class FillMode : uint8_t { Series, Copy };

// The value of the target k places away from the seeds (k = 0 is the nearest target).
using SeriesPredictor = std::function<Value(int64_t k)>;

// For one line of seeds in fill order (null for an empty seed): the pattern they continue, or
// nothing when they form none and are to be copied.
std::optional<SeriesPredictor> seriesPredictor(std::span<const CellRecord* const> seeds);

// Fills `count` rows or columns beyond `source` in `direction`, clipped to the sheet, inside one
// transaction labelled "Fill" (nested in the caller's when one is open). Returns the filled
// rectangle, or nothing when nothing was filled.
std::optional<Rect> fillFrom(Workbook& wb, Sheet& sheet, const Rect& source,
                             FillDirection direction, int64_t count,
                             FillMode mode = FillMode::Series);

}  // namespace cellora
