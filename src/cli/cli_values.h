#pragma once
// How cellora-cli prints values: a kind word and the value's text.

#include <string>

#include "core/value.h"

namespace cellora::cli {

const char* kindName(const Value& v);
std::string valueText(const Value& v);

}  // namespace cellora::cli
