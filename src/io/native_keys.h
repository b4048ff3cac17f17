#pragma once
// Names the native writer and reader share.

#include <algorithm>
#include <array>
#include <string_view>

namespace cellora {

inline constexpr int NativeVersion = 1;

// The data-validation attributes a file carries, with the meanings of the Office Open XML
// dataValidation element.
inline constexpr std::array<std::u16string_view, 12> ValidationAttributes = {
    u"type",       u"errorStyle",   u"imeMode",          u"operator",
    u"allowBlank", u"showDropDown", u"showInputMessage", u"showErrorMessage",
    u"errorTitle", u"error",        u"promptTitle",      u"prompt"};

inline bool isValidationAttribute(std::u16string_view name) {
    return std::find(ValidationAttributes.begin(), ValidationAttributes.end(), name) !=
           ValidationAttributes.end();
}

}  // namespace cellora
