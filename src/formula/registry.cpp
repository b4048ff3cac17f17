/*
 * Builds the one table of spreadsheet functions and answers name lookups against it. The
 * constructor joins every family's table, sorts the combined list by name and maps each name to
 * its position in that sorted list. instance() creates the table on first use, and every later
 * caller shares it. byName upper-cases its argument and goes through find, which matches exact
 * keys only.
 */
#include "formula/registry.h"

#include <algorithm>

#include "core/text.h"

namespace cellora {

std::u16string_view categoryName(Category c) noexcept {
    switch (c) {
        case Category::Logical:
            return u"Logical";
        case Category::Text:
            return u"Text";
        case Category::DateTime:
            return u"Date & Time";
        case Category::Lookup:
            return u"Lookup & Reference";
        case Category::Math:
            return u"Math & Trig";
        case Category::Statistical:
            return u"Statistical";
        case Category::Information:
            return u"Information";
        case Category::None:
            return u"";
    }
    // Reached only for a value outside the listed enumerators, which gets the same empty name as
    // None.
    return u"";
}

FunctionRegistry::FunctionRegistry() {
    for (auto family :
         {mathFunctions(), logicalFunctions(), informationFunctions(), statisticalFunctions(),
          conditionalFunctions(), textFunctions(), dateFunctions(), lookupFunctions()}) {
        all_.insert(all_.end(), family.begin(), family.end());
    }
    // Sorting by code units makes all() alphabetical and fixes the positions that find returns and
    // at() accepts.
    std::sort(all_.begin(), all_.end(),
              [](const FunctionSpec& a, const FunctionSpec& b) { return a.name < b.name; });
    for (std::size_t i = 0; i < all_.size(); ++i) {
        // emplace leaves an existing key alone, so if two families share a name, the index keeps
        // whichever copy the sort put first.
        index_.emplace(all_[i].name, static_cast<int32_t>(i));
    }
}

const FunctionRegistry& FunctionRegistry::instance() {
    // A function-local static is initialised once, thread-safely, on the first call.
    static const FunctionRegistry registry;
    return registry;
}

int32_t FunctionRegistry::find(std::u16string_view upperName) const {
    auto it = index_.find(upperName);
    return it == index_.end() ? -1 : it->second;
}

const FunctionSpec* FunctionRegistry::byName(std::u16string_view name) const {
    // find matches upper-case keys exactly, so "sum" reaches the "SUM" entry only through this
    // conversion.
    const int32_t i = find(toUpper(name));
    return i < 0 ? nullptr : &all_[static_cast<std::size_t>(i)];
}

}  // namespace cellora
