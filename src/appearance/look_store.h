#pragma once
// Looks as they are kept in the settings store: JSON text, read back field by field so that a
// damaged or hand-edited value never stops the program. A colour that is not "#" and six
// hexadecimal digits, a number out of its range, an unknown font: each is repaired on its own,
// from the look's base theme or the defaults.

#include <QString>
#include <string>
#include <vector>

#include "appearance/look.h"

namespace cellora {

std::string lookToJson(const Look& look);
// The look a stored text describes; "classic" when it is not JSON at all.
Look sanitizeLook(const std::string& json);
// The saved themes: a JSON array of looks, newest first, at most 40.
std::vector<Look> savedLooksFromJson(const std::string& json);
std::string savedLooksToJson(const std::vector<Look>& looks);

inline constexpr int MaxSavedLooks = 40;

}  // namespace cellora
