#include "formula/functions/lookup_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "core/ascii.h"
#include "core/hash.h"
#include "core/workbook.h"
#include "formula/evaluator.h"
#include "formula/functions/pass_stamp.h"

namespace cellora {

namespace {

constexpr uint64_t NumberSeed = 0x6a09e667f3bcc909ull;
constexpr uint64_t LogicalSeed = 0xbb67ae8584caa73bull;
constexpr uint64_t TextSeed = 0x3c6ef372fe94f82bull;

uint64_t finish(uint64_t h) {
    h = mix64(h);
    return h == 0 ? 1 : h;  // 0 marks an empty slot
}

// The hash of a text already lower-cased; `fold` lower-cases ASCII on the way, which is the
// whole of lower-casing for an ASCII text.
template <bool Fold>
uint64_t hashUnits(std::u16string_view s) {
    uint64_t h = TextSeed ^ (s.size() * GoldenRatio64);
    for (char16_t c : s) h = fnvStep(h, Fold ? foldAscii(c) : c);
    return finish(h);
}

uint64_t textHash(std::u16string_view s) {
    return isAscii(s) ? hashUnits<true>(s) : hashUnits<false>(toLower(s));
}

uint64_t numberHash(double x) {
    if (x == 0) x = 0;  // -0 and 0 are one key
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return finish(bits ^ NumberSeed);
}

// The hash a candidate is filed under; 0 for values no lookup matches (blanks, errors).
uint64_t candidateHash(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Number:
            return numberHash(v.asNumber());
        case ValueKind::Text:
            return textHash(v.asText());
        case ValueKind::Logical:
            return finish(LogicalSeed + (v.asLogical() ? 1 : 0));
        default:
            return 0;
    }
}

bool foldEquals(std::u16string_view ascii, std::u16string_view lowered) {
    if (ascii.size() != lowered.size()) return false;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        if (foldAscii(ascii[i]) != lowered[i]) return false;
    }
    return true;
}

}  // namespace

Value SheetLine::at(int32_t i) const {
    return down ? cellValue(*sheet, r + i, c) : cellValue(*sheet, r, c + i);
}

ExactKey::ExactKey(const Value& key) : key_(key) {
    if (key.isText()) {
        lowered_ = toLower(key.asText());
        ascii_ = isAscii(lowered_);
        hash_ = hashUnits<false>(lowered_);
    } else if (!key.isBlank() && !key.isError()) {
        hash_ = candidateHash(key);
    }
}

bool ExactKey::matches(const Value& candidate) const {
    if (candidate.isBlank() || candidate.kind() != key_.kind()) return false;
    switch (key_.kind()) {
        case ValueKind::Number:
            return candidate.asNumber() == key_.asNumber();
        case ValueKind::Logical:
            return candidate.asLogical() == key_.asLogical();
        case ValueKind::Error:
            return candidate.asError() == key_.asError();
        case ValueKind::Text: {
            const std::u16string_view t = candidate.asText();
            // An ASCII text lower-cases to ASCII, so it can only equal an ASCII key.
            if (isAscii(t)) return ascii_ && foldEquals(t, lowered_);
            return toLower(t) == lowered_;
        }
        default:
            return false;
    }
}

ExactIndex::ExactIndex(const SheetLine& line) : line_(line) {
    std::vector<std::pair<uint64_t, int32_t>> keys;
    auto take = [&](int32_t row, int32_t col, const CellRecord& rec) {
        const uint64_t h = candidateHash(rec.v);
        if (h) keys.emplace_back(h, line.down ? row - line.r : col - line.c);
    };
    if (line.down) {
        line.sheet->cells.forEachInColumn(line.c, line.r, line.r + line.length - 1, take);
    } else {
        line.sheet->cells.forEachInRect(Rect{line.r, line.c, line.r, line.c + line.length - 1},
                                        take);
    }
    slots_.resize(std::bit_ceil(std::max<std::size_t>(16, keys.size() * 2)));
    for (const auto& [h, pos] : keys) insert(h, pos);  // positions rise along the line
}

void ExactIndex::insert(uint64_t hash, int32_t pos) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.hash == hash) {
            s.last = pos;
            return;
        }
        if (s.hash == 0) {
            s = Slot{hash, pos, pos};
            return;
        }
    }
}

int32_t ExactIndex::find(const ExactKey& key, bool last) const {
    const uint64_t hash = key.hash();
    if (hash == 0) return NotFound;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.hash == 0) return NotFound;
        if (s.hash == hash) {
            // Every position of the key shares this hash, so a confirmed first (or last)
            // position is the key's own first (or last).
            const int32_t pos = last ? s.last : s.first;
            return key.matches(line_.at(pos)) ? pos : Unsure;
        }
    }
}

namespace {

// Lines shorter than this are scanned: the scan costs less than hashing them.
constexpr int32_t MinIndexedLength = 32;
// 16 bytes a slot: at most 64 MB of indexes, and a bounded number of remembered lines.
constexpr std::size_t MaxCachedSlots = std::size_t{1} << 22;
constexpr std::size_t MaxCachedLines = 4096;

struct LineKey {
    int32_t sheet, r, c, length;
    bool down;
    friend bool operator==(const LineKey&, const LineKey&) = default;
};

struct LineKeyHash {
    std::size_t operator()(const LineKey& k) const noexcept {
        uint64_t h = static_cast<uint64_t>(k.sheet) * GoldenRatio64;
        for (int32_t v : {k.r, k.c, k.length}) h = fnvStep(h, static_cast<uint32_t>(v));
        return static_cast<std::size_t>(finish(h ^ k.down));
    }
};

using IndexCache = PassCache<LineKey, LineKeyHash, ExactIndex>;

IndexCache& cache() {
    // One per thread: a workbook opened on a worker thread calculates while the window's does.
    thread_local IndexCache c(MaxCachedLines, MaxCachedSlots);
    return c;
}

}  // namespace

std::shared_ptr<const ExactIndex> exactIndexFor(const Workbook& wb, const SheetLine& line) {
    if (!line.sheet || line.length < MinIndexedLength) return nullptr;
    const LineKey key{line.sheet->id, line.r, line.c, line.length, line.down};
    return cache().find(
        wb, key, [&] { return std::make_shared<const ExactIndex>(line); },
        [](const ExactIndex& index) { return index.slots(); });
}

}  // namespace cellora
