/*
 * Holds a workbook's sheets, its defined names and the rules for writing cells. sheetsById_ owns
 * each sheet while sheets_ keeps their order as raw pointers. Every cell write goes through
 * setCell: it checks array membership, journals the old record into any open transaction, stores
 * through putRaw and queues the key in pending_. flush recomputes stale bounds and passes pending_
 * to the dependency graph, but only once no transaction is open. Outside a transaction a write
 * that would split a multi-cell array throws; inside one, the arrays touched are listed so
 * leavesPartOfArray can check them at the commit.
 */
#include "core/workbook.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>

#include "core/coerce.h"
#include "formula/dependency_graph.h"
#include "formula/parser.h"

namespace cellora {

std::u16string nameKey(std::u16string_view name, std::optional<int32_t> scope) {
    std::u16string key;
    // Example: "Total" scoped to sheet 3 becomes "3!total", and unscoped it is "total";
    // lower-casing makes lookups ignore case.
    if (scope) key = asciiToU16(std::to_string(*scope)) + u"!";
    return key + toLower(name);
}

namespace {
uint64_t nextWorkbookSerial() {
    // Workbooks are read on a worker thread while the window's own are made and dropped.
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}
}  // namespace

Workbook::Workbook()
    : serial_(nextWorkbookSerial()), graph_(std::make_unique<DependencyGraph>(*this)) {
    addSheet(u"Sheet1");
}

Workbook::~Workbook() = default;

namespace {

// Equal under equalsIgnoreCase exactly when equal here.
std::u16string foldedSheetName(std::u16string_view name) {
    // ASCII names fold unit by unit, exactly as equalsIgnoreCase's fast path does; anything wider
    // goes through the same full lower-casing it falls back to.
    if (std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; })) {
        std::u16string out(name);
        for (char16_t& c : out) {
            if (c >= 'A' && c <= 'Z') c += 32;
        }
        return out;
    }
    return toLower(name);
}

}  // namespace

// The memo maps folded names to positions in sheets_ and can be stale after a rename or a move, so
// each hit is checked against the sheet's current name.
Sheet* Workbook::sheetByName(std::u16string_view name) const {
    const std::u16string key = foldedSheetName(name);
    const auto memoHit = [&]() -> Sheet* {
        const auto it = sheetMemo_.find(key);
        if (it == sheetMemo_.end() || it->second >= sheets_.size()) return nullptr;
        Sheet* s = sheets_[it->second];
        return equalsIgnoreCase(s->name, name) ? s : nullptr;
    };
    const auto remember = [&] {
        // When two folded names are the same, the memo keeps the first position, since emplace
        // ignores later ones.
        sheetMemo_.clear();
        for (std::size_t i = 0; i < sheets_.size(); ++i)
            sheetMemo_.emplace(foldedSheetName(sheets_[i]->name), i);
        sheetMemoOf_ = sheets_.size();
    };
    if (Sheet* s = memoHit()) return s;
    // Rebuild when the sheet count has changed since the memo was built, or when the key is
    // present but points at the wrong sheet, then try once more.
    if (sheetMemoOf_ != sheets_.size() || sheetMemo_.count(key)) {
        remember();
        return memoHit();
    }
    // Same count and no memo entry: a sheet renamed to this name is found only by scanning, and
    // the memo is then rebuilt; no match gives null.
    for (Sheet* s : sheets_) {
        if (equalsIgnoreCase(s->name, name)) {
            remember();
            return s;
        }
    }
    return nullptr;
}

Sheet* Workbook::sheetById(int32_t id) const {
    auto it = sheetsById_.find(id);
    return it == sheetsById_.end() ? nullptr : it->second.get();
}

int32_t Workbook::sheetIndex(const Sheet* sheet) const {
    auto it = std::find(sheets_.begin(), sheets_.end(), sheet);
    return it == sheets_.end() ? -1 : static_cast<int32_t>(it - sheets_.begin());
}

Sheet& Workbook::addSheet(std::optional<std::u16string> name, std::optional<std::size_t> index) {
    if (!name) {
        // Starts at the sheet count plus one and climbs. With a single sheet named Sheet2, it
        // tries Sheet2, finds it taken, and picks Sheet3.
        for (std::size_t n = sheets_.size() + 1;; ++n) {
            auto candidate = u"Sheet" + asciiToU16(std::to_string(n));
            if (!sheetByName(candidate)) {
                name = std::move(candidate);
                break;
            }
        }
    }
    // Ids come from a counter and are not reused, so an id keeps naming one sheet even after
    // sheets are reordered.
    const int32_t id = nextSheetId_++;
    auto sheet = std::make_unique<Sheet>(id, std::move(*name));
    Sheet* raw = sheet.get();
    sheetsById_.emplace(id, std::move(sheet));
    if (index && *index < sheets_.size()) {
        sheets_.insert(sheets_.begin() + static_cast<std::ptrdiff_t>(*index), raw);
    } else {
        sheets_.push_back(raw);
    }
    return *raw;
}

std::u16string truncateUnits(std::u16string_view text, std::size_t n) {
    if (text.size() <= n) return std::u16string(text);
    // Never split a surrogate pair: drop its first half too.
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return std::u16string(text.substr(0, n));
}

std::u16string Workbook::uniqueSheetName(std::u16string_view base, const Sheet* except) const {
    return firstFreeSheetName(base, [&](std::u16string_view candidate) {
        for (const Sheet* s : sheets_) {
            if (s != except && equalsIgnoreCase(s->name, candidate)) return true;
        }
        return false;
    });
}

std::u16string Workbook::firstFreeSheetName(std::u16string_view base,
                                            const std::function<bool(std::u16string_view)>& taken) {
    // Example: with "Budget" taken, k = 2 gives the four-unit suffix " (2)", so the stem is cut to
    // 27 units and trailing spaces are dropped, giving "Budget (2)"; if that is taken too, "Budget
    // (3)" follows.
    std::u16string candidate = truncateUnits(base, 31);
    for (int k = 2; taken(candidate); ++k) {
        const std::u16string suffix = u" (" + asciiToU16(std::to_string(k)) + u")";
        std::u16string stem = truncateUnits(base, 31 - suffix.size());
        while (!stem.empty() && isSpace(stem.back())) stem.pop_back();
        candidate = stem + suffix;
    }
    return candidate;
}

namespace {

bool isForbiddenInSheetName(char16_t c) {
    return c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' || c == ']' || c == ':';
}

std::u16string stripApostrophes(std::u16string_view s) {
    while (!s.empty() && s.front() == '\'') s.remove_prefix(1);
    while (!s.empty() && s.back() == '\'') s.remove_suffix(1);
    return std::u16string(s);
}

}  // namespace

std::u16string sanitizeSheetName(std::u16string_view text) {
    std::u16string s(text);
    for (auto& c : s) {
        if (isForbiddenInSheetName(c) || c < 0x20) c = u'_';
    }
    s = std::u16string(trim(s));
    s = stripApostrophes(s);
    s = std::u16string(trim(s));
    // Example: "'  Q1:Plan  '" becomes "'  Q1_Plan  '", then loses its apostrophes and spaces to
    // give "Q1_Plan".
    s = truncateUnits(s, 31);
    // Until nothing changes: stripping apostrophes can bare spaces, and trimming apostrophes,
    // and a name that came out differently a second time would not survive a save and a load.
    for (std::u16string before; before != s;) {
        before = s;
        s = stripApostrophes(trim(s));
    }
    if (s.empty()) s = u"Sheet";
    return s;
}

std::optional<std::u16string> sheetNameProblem(const Workbook& wb, std::u16string_view name,
                                               const Sheet* except) {
    // The checks run on the trimmed name in this order, and the first failure's message is
    // returned; nullopt means the name is acceptable.
    const auto t = trim(name);
    if (t.empty()) return u"The sheet name cannot be blank.";
    if (t.size() > 31) return u"The sheet name must be 31 characters or fewer.";
    if (std::any_of(t.begin(), t.end(), isForbiddenInSheetName)) {
        return u"The sheet name cannot contain any of the following characters: \\ / ? * [ ] :";
    }
    if (t.front() == '\'' || t.back() == '\'') {
        return u"The sheet name cannot begin or end with an apostrophe.";
    }
    for (const Sheet* s : wb.sheets()) {
        if (s != except && equalsIgnoreCase(s->name, t)) {
            return u"That name is already in use. Try a different name.";
        }
    }
    return std::nullopt;
}

namespace {

// Sets *len to the units the character took, 1 or 2, so the caller can step over a whole surrogate
// pair; a lone surrogate is tested by itself.
bool isLetterUnit(std::u16string_view s, std::size_t i, std::size_t* len) {
    // Letters outside the basic plane arrive as surrogate pairs.
    UChar32 cp = s[i];
    *len = 1;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        *len = 2;
    }
    return u_isalpha(cp);
}

bool isDigitUnit(std::u16string_view s, std::size_t i, std::size_t* len) {
    UChar32 cp = s[i];
    *len = 1;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        *len = 2;
    }
    return u_isdigit(cp);
}

// A reference to a cell inside the sheet, in any case: ‘a1’, ‘XFD1048576’, but not ‘XFE1’ or
// ‘A0’, which are names a user may define.
bool isCellOnSheet(std::u16string_view s) {
    std::size_t i = 0;
    // Up to four letters are read, so "ABCD1" stops with i = 4 and is rejected as too long, while
    // letters alone, like "ABC", are rejected for reaching the end.
    while (i < s.size() && i < 4 && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z')))
        ++i;
    if (i == 0 || i > 3 || i == s.size()) return false;
    int64_t row = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        row = row * 10 + (s[k] - '0');
        // Checking after every digit keeps a long run of digits from overflowing.
        if (row > MaxRows) return false;
    }
    return row >= 1 && columnIndex(s.substr(0, i)) < MaxCols;
}

// An R1C1 reference to a row, a column or a cell: R[digits][C[digits]] or C[digits], any case.
bool isR1C1RowOrColumn(std::u16string_view s) {
    // Digits are optional: "R", "c", "RC" and "r2C3" all match, while "Rx" and "R1X" do not.
    std::size_t i = 0;
    auto digits = [&] {
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    };
    if (i < s.size() && (s[i] == 'R' || s[i] == 'r')) {
        ++i;
        digits();
        if (i < s.size() && (s[i] == 'C' || s[i] == 'c')) {
            ++i;
            digits();
        }
        return i == s.size();
    }
    if (i < s.size() && (s[i] == 'C' || s[i] == 'c')) {
        ++i;
        digits();
        return i == s.size();
    }
    return false;
}

}  // namespace

bool isValidDefinedName(std::u16string_view name) {
    if (name.empty() || name.size() > 255) return false;
    std::size_t len = 0;
    if (!(name[0] == '_' || name[0] == '\\' || isLetterUnit(name, 0, &len))) return false;
    // The loop rechecks the first unit, which the test above already allowed. len is set in each
    // pass before i advances by it, so a letter outside the basic plane is stepped over whole.
    for (std::size_t i = 0; i < name.size(); i += len) {
        const char16_t c = name[i];
        len = 1;
        if (c == '_' || c == '.' || c == '\\' || c == '?') continue;
        if (isLetterUnit(name, i, &len) || isDigitUnit(name, i, &len)) continue;
        return false;
    }
    // TRUE and FALSE always read as logical values in a formula.
    if (equalsIgnoreCase(name, u"TRUE") || equalsIgnoreCase(name, u"FALSE")) return false;
    // So "rate" and "Tax_Rate" pass, while "A1", "R2C3" and "C" are refused.
    return !isCellOnSheet(name) && !isR1C1RowOrColumn(name);
}

const NameRecord* Workbook::getName(std::u16string_view name, const Sheet* sheet) const {
    auto find = [&](const std::u16string& key) -> const NameRecord* {
        auto it = nameIndex_.find(key);
        return it == nameIndex_.end() ? nullptr : &names_[it->second].second;
    };
    // A name scoped to the given sheet hides a workbook-wide name spelled the same.
    if (sheet) {
        if (auto* rec = find(nameKey(name, sheet->id))) return rec;
    }
    return find(nameKey(name, std::nullopt));
}

void Workbook::setName(std::u16string_view name, std::u16string_view refers,
                       std::optional<int32_t> scope) {
    auto key = nameKey(name, scope);
    NameRecord rec{std::u16string(name), std::u16string(refers), scope};
    // The parse cache is keyed by definition text, not by name, so any change clears all of it.
    nameAstCache_.clear();
    auto it = nameIndex_.find(key);
    if (it != nameIndex_.end()) {
        names_[it->second].second = std::move(rec);
        return;
    }
    nameIndex_.emplace(key, names_.size());
    names_.emplace_back(std::move(key), std::move(rec));
}

bool Workbook::deleteName(std::u16string_view name, std::optional<int32_t> scope) {
    auto it = nameIndex_.find(nameKey(name, scope));
    if (it == nameIndex_.end()) return false;
    // Erasing shifts every later position, so the whole index is rebuilt. Only the exact scope is
    // searched, so deleting a sheet-scoped name leaves a global one alone.
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(it->second));
    reindexNames();
    nameAstCache_.clear();
    return true;
}

void Workbook::reindexNames() {
    nameIndex_.clear();
    for (std::size_t i = 0; i < names_.size(); ++i) nameIndex_.emplace(names_[i].first, i);
}

std::vector<NameRecord> Workbook::names() const {
    std::vector<NameRecord> out;
    out.reserve(names_.size());
    for (const auto& e : names_) out.push_back(e.second);
    return out;
}

void Workbook::replaceNames(std::vector<NameRecord> names) {
    names_.clear();
    nameAstCache_.clear();
    for (auto& rec : names) {
        auto key = nameKey(rec.name, rec.scope);
        // If two records share a key, both stay in names_, but reindexNames leaves only the first
        // findable.
        names_.emplace_back(std::move(key), std::move(rec));
    }
    reindexNames();
}

FormulaAst Workbook::nameAst(const NameRecord& record) const {
    auto it = nameAstCache_.find(record.refers);
    // Keyed by definition text, so names with the same definition share one parse. A null result
    // means the text did not parse, and callers must allow for it.
    if (it != nameAstCache_.end()) return it->second;
    FormulaAst ast;
    try {
        ast = parseFormula(record.refers);
    } catch (const FormulaSyntaxError&) {
        ast = nullptr;  // cached too, so a bad definition is parsed once
    }
    nameAstCache_.emplace(record.refers, ast);
    return ast;
}

Value Workbook::getValue(const Sheet& sheet, int32_t r, int32_t c) const {
    const CellRecord* rec = sheet.get(r, c);
    return rec ? rec->v : Value();
}

void Workbook::setCell(Sheet& sheet, int32_t r, int32_t c, std::optional<CellRecord> rec) {
    const CellKey k = cellKeyOf(r, c);
    const GlobalKey g = globalKeyOf(sheet.id, k);
    const CellRecord* old = sheet.get(r, c);
    if (rec && rec->f && rec->f->arrayRect() && !rec->arrayAt(r, c)) {
        rec->f = FormulaRef::make(rec->formula());  // a copy taken out of its array
    }
    // Only a cell that lies inside its own array counts; otherwise was and now are null. Rewriting
    // a cell with the array it already had is no array change.
    const Formula* was = old && old->arrayAt(r, c) ? old->f.get() : nullptr;
    const Formula* now = rec && rec->arrayAt(r, c) ? rec->f.get() : nullptr;
    // This can throw before anything is written, leaving the cell as it was.
    if (was != now) noteArrayWrite(sheet, was, now);
    // The journal must be written before putRaw, which replaces the record old points to.
    if (tx_) tx_->record(g, old, sheet.id, r, c);
    putRaw(sheet, k, std::move(rec));
    pending_.push_back(g);
    // Outside a transaction each write reaches the dependency graph at once; inside one, keys
    // gather in pending_ until flush runs with no transaction open.
    if (!tx_) flush();
}

// The bare write: it journals nothing, checks no array and queues nothing, so setCell and rollBack
// each add what they need around it.
void Workbook::putRaw(Sheet& sheet, CellKey k, std::optional<CellRecord> rec) {
    const int32_t r = rowOfKey(k), c = colOfKey(k);
    const GlobalKey g = globalKeyOf(sheet.id, k);
    const CellRecord* old = sheet.get(r, c);
    // Every write counts, raw ones included: caches of cell values compare this version.
    ++dataVersion_;
    if (old && old->hasFormula()) unregisterFormula(g);
    const bool content = rec && rec->hasContent();
    // Emptying a cell on the current bottom row or right column may shrink the used area, so that
    // sheet's bounds are recomputed at the next flush; growth is applied below straight away.
    if (old && old->hasContent() && !content && (r >= sheet.maxRow || c >= sheet.maxCol))
        boundsStale_.insert(sheet.id);
    if (!rec || rec->empty()) {
        if (old) sheet.cells.erase(r, c);
        return;
    }
    const bool formula = rec->hasFormula();
    sheet.cells.put(r, c, std::move(*rec));
    if (content) {
        sheet.maxRow = std::max(sheet.maxRow, r);
        sheet.maxCol = std::max(sheet.maxCol, c);
    }
    // Registration reads the stored copy, since rec has been moved into the store.
    if (formula) registerFormula(g, sheet, *sheet.get(r, c));
}

void Workbook::setValue(Sheet& sheet, int32_t r, int32_t c, Value v,
                        std::optional<std::u16string_view> formula) {
    const CellRecord* old = sheet.get(r, c);
    // The cell keeps its style; any old formula is dropped unless new formula text is given.
    CellRecord rec{std::move(v), nullptr, old ? old->s : 0};
    if (formula) rec.f = FormulaRef::make(*formula);
    setCell(sheet, r, c, std::move(rec));
}

void Workbook::setStyle(Sheet& sheet, int32_t r, int32_t c, StyleId style) {
    const CellRecord* old = sheet.get(r, c);
    // Style 0 on a missing cell would only store an empty record, so the write is skipped and
    // nothing is journalled or queued.
    if (!old && style == 0) return;
    CellRecord rec = old ? *old : CellRecord{};
    rec.s = style;  // the formula and its cached parse are shared, never re-parsed
    setCell(sheet, r, c, std::move(rec));
}

void Workbook::clearCell(Sheet& sheet, int32_t r, int32_t c, bool keepStyle) {
    const CellRecord* old = sheet.get(r, c);
    if (!old) return;
    if (keepStyle && old->s != 0) {
        setCell(sheet, r, c, CellRecord{Value(), nullptr, old->s});
    } else {
        setCell(sheet, r, c, std::nullopt);
    }
}

void Workbook::noteArrayWrite(const Sheet& sheet, const Formula* was, const Formula* now) {
    if (!tx_) {
        // One write by itself leaves an array whole only when the array is that one cell.
        for (const Formula* f : {was, now}) {
            if (f && f->arrayRect()->cellCount() > 1) throw ArrayEditError();
        }
        return;
    }
    for (const Formula* f : {was, now}) {
        // arraysNoted makes each array appear once per sheet, however many of its cells are
        // written.
        if (f && tx_->arraysNoted.emplace(sheet.id, f).second) {
            tx_->arrays.emplace_back(sheet.id, FormulaRef(f));
        }
    }
}

bool Workbook::leavesPartOfArray(const Transaction& tx) const {
    for (const auto& [sheetId, f] : tx.arrays) {
        const Sheet* sheet = sheetById(sheetId);
        if (!sheet) continue;
        const Rect& area = *f->arrayRect();
        int64_t held = 0;
        sheet->cells.forEachInRect(
            area, [&](int32_t, int32_t, const CellRecord& rec) { held += rec.f == f; });
        if (held != 0 && held != area.cellCount()) return true;
    }
    return false;
}

void Workbook::rollBack(Transaction& tx) {
    // With a snapshot the whole workbook is restored. Otherwise each journalled record is put back
    // raw in first-write order and queued; the records are moved out, so the journal is spent.
    if (tx.meta) {
        restore(*tx.meta);
    } else {
        for (auto& [g, rec] : tx.journal) {
            if (Sheet* sheet = sheetById(sheetOfGlobal(g))) {
                putRaw(*sheet, cellOfGlobal(g), std::move(rec));
                queue(g);
            }
        }
    }
    // flush does nothing while tx_ is still set.
    flush();
}

const Formula* Workbook::arrayAt(const Sheet& sheet, int32_t r, int32_t c) const noexcept {
    const CellRecord* rec = sheet.get(r, c);
    return rec && rec->arrayAt(r, c) ? rec->f.get() : nullptr;
}

std::vector<FormulaRef> Workbook::arrays(const Sheet& sheet) const {
    std::vector<FormulaRef> out;
    // Anchors come from the dependency graph, and each is checked against the store, so only an
    // array still in place at its anchor is returned.
    for (CellKey k : graph_->arrayAnchors(sheet.id)) {
        const CellRecord* rec = sheet.get(rowOfKey(k), colOfKey(k));
        if (rec && rec->arrayAt(rowOfKey(k), colOfKey(k))) out.push_back(rec->f);
    }
    return out;
}

void Workbook::refusePartOfArray(const Sheet& sheet, const Rect& area) const {
    for (const FormulaRef& f : arrays(sheet)) {
        const Rect& a = *f->arrayRect();
        // Example: for an array in rows 2–3 and columns 2–3, an area of rows 3–4 and columns 3–4
        // meets it without holding it and throws, while rows 1–4 and columns 1–4 holds it and
        // passes.
        const bool meets = a.r1 <= area.r2 && area.r1 <= a.r2 && a.c1 <= area.c2 && area.c1 <= a.c2;
        const bool inside =
            a.r1 >= area.r1 && a.r2 <= area.r2 && a.c1 >= area.c1 && a.c2 <= area.c2;
        if (meets && !inside) throw ArrayEditError();
    }
}

void Workbook::setArrayFormula(Sheet& sheet, const Rect& rect, std::u16string_view text) {
    // The new rectangle counts together with every array already on the sheet, before any cell is
    // written.
    int64_t total = rect.cellCount();
    for (const FormulaRef& f : arrays(sheet)) total += f->arrayRect()->cellCount();
    if (total > MaxArrayCells) {
        throw std::runtime_error("The array formulas of a sheet can fill at most 1,048,576 cells.");
    }
    const FormulaRef f = FormulaRef::make(text, rect);
    // Every cell shares one formula. Writing inside a transaction defers the array check to the
    // commit, and each cell keeps its style while its value starts blank.
    transact(u"Typing", [&] {
        // Column by column, as the store keeps its pages.
        for (int32_t c = rect.c1; c <= rect.c2; ++c) {
            for (int32_t r = rect.r1; r <= rect.r2; ++r) {
                const CellRecord* old = sheet.get(r, c);
                setCell(sheet, r, c, CellRecord{Value(), f, old ? old->s : 0});
            }
        }
    });
}

void Workbook::rewriteArrayCell(Sheet& sheet, int32_t r, int32_t c, std::u16string_view text) {
    const CellRecord* old = sheet.get(r, c);
    const Rect* area = old ? old->arrayAt(r, c) : nullptr;
    if (!area || old->formula() == text) return;
    FormulaRef f;
    if (tx_) {
        // Within one transaction, cells of one array given the same text reuse one new formula, so
        // the array can still be whole at the commit; outside a transaction each call makes its
        // own.
        for (const auto& [from, to] : tx_->arrayTexts) {
            if (from == old->f && to->text() == text) f = to;
        }
    }
    if (!f) {
        f = FormulaRef::make(text, *area);
        if (tx_) tx_->arrayTexts.emplace_back(old->f, f);
    }
    setCell(sheet, r, c, CellRecord{old->v, std::move(f), old->s});
}

void Workbook::flush() {
    if (tx_) return;
    for (int32_t id : boundsStale_) {
        if (Sheet* s = sheetById(id)) s->recomputeBounds();
    }
    boundsStale_.clear();
    graph_->flush(pending_);
}

void Workbook::rebuildDeps() {
    graph_->rebuild();
}

void Workbook::recalcAll() {
    graph_->recalcAll();
}

void Workbook::requestFullRecalc() {
    // Inside a transaction the flag waits for a flush made with no transaction open.
    graph_->fullRecalcPending = true;
    if (!tx_) flush();
}

bool Workbook::autoCalc() const noexcept {
    return graph_->autoCalc;
}

bool Workbook::resultsCurrent() const noexcept {
    // True only when automatic calculation is on and neither a full recalculation nor any pending
    // write is waiting.
    return graph_->autoCalc && !graph_->fullRecalcPending && pending_.empty();
}

void Workbook::setAutoCalc(bool on) {
    // Only the switch from off to on recalculates everything; turning it off, or on again, changes
    // just the flag.
    const bool wasOff = !graph_->autoCalc;
    graph_->autoCalc = on;
    if (on && wasOff) recalcAll();
}

void Workbook::registerFormula(GlobalKey g, const Sheet& sheet, const CellRecord& rec) {
    graph_->registerCell(sheet, g, rec);
}

void Workbook::unregisterFormula(GlobalKey g) {
    graph_->unregisterCell(g);
}

}  // namespace cellora
