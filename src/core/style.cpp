/*
 * Gives uniform access to a style record's optional fields by StyleField index and interns records
 * into StyleTable, so equal styles share one StyleId. styleKey writes each set field as its letter
 * and a tagged value, and the table maps that key to an index into styles_. Id 0 is the empty
 * record the constructor registers, and get falls back to it for a missing or unknown id. patch
 * copies a stored record, removes and sets fields as the patch says, and interns the result.
 */
#include "core/style.h"

#include <cstdio>

namespace cellora {

namespace {

// Applies fn to the field's optional, whatever its type.
template <typename S, typename Fn>
auto withField(S& s, StyleField f, Fn&& fn) {
    // Every branch calls fn on a different member type, so fn must return the same type for each,
    // as the bool and void lambdas here do.
    switch (f) {
        case StyleField::Font:
            return fn(s.font);
        case StyleField::Size:
            return fn(s.size);
        case StyleField::Bold:
            return fn(s.bold);
        case StyleField::Italic:
            return fn(s.italic);
        case StyleField::Underline:
            return fn(s.underline);
        case StyleField::Strike:
            return fn(s.strike);
        case StyleField::Color:
            return fn(s.color);
        case StyleField::Fill:
            return fn(s.fill);
        case StyleField::H:
            return fn(s.h);
        case StyleField::V:
            return fn(s.v);
        case StyleField::Wrap:
            return fn(s.wrap);
        case StyleField::Indent:
            return fn(s.indent);
        case StyleField::Fmt:
            return fn(s.fmt);
        case StyleField::Bl:
            return fn(s.bl);
        case StyleField::Br:
            return fn(s.br);
        case StyleField::Bt:
            return fn(s.bt);
        case StyleField::Bb:
            return fn(s.bb);
    }
    // A value outside the enumeration falls back to the font field.
    return fn(s.font);
}

void appendText(std::string& key, std::u16string_view s) {
    // Length-prefixed, so no choice of characters can make two styles collide.
    key += std::to_string(s.size());
    key += ':';
    for (char16_t c : s) {
        // Each code unit goes in as two bytes, low byte first: 0x00E9 becomes 0xE9, 0x00.
        key += static_cast<char>(c & 0xFF);
        key += static_cast<char>(c >> 8);
    }
}

void appendValue(std::string& key, const std::u16string& s) {
    key += 's';
    appendText(key, s);
}
void appendValue(std::string& key, double d) {
    char buf[32];
    // %.17g keeps enough digits to tell any two doubles apart; the ';' ends the number, so the
    // letter of the next field cannot be read as one of its digits.
    std::snprintf(buf, sizeof buf, "n%.17g;", d);
    key += buf;
}
void appendValue(std::string& key, bool b) {
    key += b ? "T" : "F";
}
void appendValue(std::string& key, const BorderEdge& e) {
    key += 'e';
    appendText(key, e.style);
    appendText(key, e.color);
}

}  // namespace

bool StyleRecord::has(StyleField f) const {
    return withField(*this, f, [](const auto& opt) { return opt.has_value(); });
}

void StyleRecord::remove(StyleField f) {
    withField(*this, f, [](auto& opt) { opt.reset(); });
}

// Both lambdas pick the member for the same f, so the types always match when this runs; if
// constexpr only keeps the mismatched pairings, which the generic lambdas still instantiate, from
// failing to compile.
void StyleRecord::copyField(StyleField f, const StyleRecord& from) {
    withField(*this, f, [&](auto& mine) {
        withField(from, f, [&](const auto& theirs) {
            if constexpr (std::is_same_v<std::decay_t<decltype(mine)>,
                                         std::decay_t<decltype(theirs)>>) {
                mine = theirs;
            }
        });
    });
}

bool StyleRecord::empty() const {
    for (int i = 0; i < StyleFieldCount; ++i) {
        if (has(static_cast<StyleField>(i))) return false;
    }
    return true;
}

// Fields are visited in index order and unset ones add nothing, so two records with the same set
// fields and values always give the same key.
std::string styleKey(const StyleRecord& style) {
    std::string key;
    for (int i = 0; i < StyleFieldCount; ++i) {
        withField(style, static_cast<StyleField>(i), [&](const auto& opt) {
            if (!opt) return;
            key += static_cast<char>('a' + i);
            appendValue(key, *opt);
        });
    }
    return key;
}

StyleTable::StyleTable() {
    // Registers the default record as id 0, so interning a record with no fields set returns 0.
    styles_.emplace_back();
    map_.emplace(styleKey(styles_[0]), 0);
}

StyleId StyleTable::intern(const StyleRecord& style) {
    auto key = styleKey(style);
    auto it = map_.find(key);
    if (it != map_.end()) return it->second;
    // Ids grow by one with each new style and are never reused.
    const auto id = static_cast<StyleId>(styles_.size());
    styles_.push_back(style);
    map_.emplace(std::move(key), id);
    return id;
}

const StyleRecord& StyleTable::get(std::optional<StyleId> index) const noexcept {
    if (!index || *index >= styles_.size()) return styles_[0];
    return styles_[*index];
}

StyleId StyleTable::patch(std::optional<StyleId> index, const StylePatch& p) {
    StyleRecord out = get(index);
    // Removal wins over setting when a patch names the same field in both; fields named in neither
    // keep their value.
    for (int i = 0; i < StyleFieldCount; ++i) {
        const auto f = static_cast<StyleField>(i);
        if (p.remove.test(static_cast<std::size_t>(i))) {
            out.remove(f);
        } else if (p.set.has(f)) {
            out.copyField(f, p.set);
        }
    }
    return intern(out);
}

}  // namespace cellora
