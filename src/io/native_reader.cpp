// The reader of the native format: one streaming pass over the parse events. Cell entries go
// into the workbook as they stream past; every other value (styles, names, rules, links, notes,
// sizes) is captured on a small tape and decoded whole, so keys may come in any order.
//
// Hostile files: the parser is iterative (no recursion however deep the text nests), nesting
// past 64 levels and captured values past 2^22 (4,194,304) nodes are refused, numbers arrive as
// text and are read with from_chars, and every index is checked against the sheet's size before
// use. Wrong JSON types, missing required keys and out-of-range indices fail the load with a
// message; the format's own fallbacks (an unknown style index, a formula that is not text, an
// unknown error code, a name scope that names no sheet) are applied quietly.

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>

#include "formula/sheet_formulas.h"
#include "io/file_error.h"
#include "io/json_tape.h"
#include "io/native_format.h"
#include "io/native_keys.h"
#include "io/native_records.h"
#include "io/open_limits.h"
#include "io/transcode.h"

namespace cellora {

namespace {

using namespace native;
using Kind = JsonTape::Kind;

// Counted in handle on every opening brace or bracket, including those inside skipped and captured
// values, so no part of the text can nest deeper. The 65th level is refused.
constexpr int MaxDepth = 64;
// The limit is 2^22 = 4,194,304 nodes, and it applies to one captured value at a time, because
// startCapture clears the tape before each value.
constexpr std::size_t MaxCapturedNodes = std::size_t{1} << 22;

// Each parser callback is reduced to one of these events so that handle can route them all through
// one path. Number carries the number's text, not a converted value.
enum class Ev : uint8_t {
    Null,
    False,
    True,
    Number,
    String,
    Key,
    StartObject,
    EndObject,
    StartArray,
    EndArray
};

// These positions must match TopKeys, and each also serves as a bit in topSeen_ and TopRequired.
enum TopKey : int { TopV, TopStyles, TopNames, TopActive, TopSheets };
constexpr std::string_view TopKeys[] = {"v", "styles", "names", "active", "sheets"};
// "active" is the one top-level key that may be missing; finish checks these bits once the parse
// ends.
constexpr unsigned TopRequired =
    (1u << TopV) | (1u << TopStyles) | (1u << TopNames) | (1u << TopSheets);

// These positions must match SheetKeys, and each is a bit in sheetSeen_. The 17 keys fit in an
// unsigned mask.
enum SheetKey : int {
    KName,
    KCells,
    KCols,
    KRows,
    KDefRow,
    KDefCol,
    KMerges,
    KCf,
    KLinks,
    KNotes,
    KChecks,
    KFreeze,
    KTab,
    KGrid,
    KFilter,
    KSel,
    KArrays
};
constexpr std::string_view SheetKeys[] = {"name",   "cells", "cols",   "rows",  "defRow", "defCol",
                                          "merges", "cf",    "links",  "notes", "checks", "freeze",
                                          "tab",    "grid",  "filter", "sel",   "arrays"};
// Only these six must appear in a sheet object; endSheet refuses a sheet that lacks any of them.
constexpr unsigned SheetRequired = (1u << KCells) | (1u << KCols) | (1u << KRows) |
                                   (1u << KMerges) | (1u << KCf) | (1u << KFreeze);

// A linear search. It returns -1 for a key this version does not know, and handle then skips that
// key's value.
template <std::size_t N>
int findKey(std::string_view key, const std::string_view (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == key) return static_cast<int>(i);
    }
    return -1;
}

// The SAX handler. Numbers arrive as text (kParseNumbersAsStringsFlag), so the typed number
// events never fire.
class BookReader : private RecordDecoder {
  public:
    BookReader() : wb_(std::make_unique<Workbook>()) {}

    bool Null() { return on(Ev::Null, {}); }
    bool Bool(bool b) { return on(b ? Ev::True : Ev::False, {}); }
    // These events never fire while numbers arrive as text. If one did, returning false would stop
    // the parse with an empty failure(), and deserializeBook would then report the parser's own
    // message.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    // The number's text is passed on unconverted; each decoder later reads it with the range it
    // needs.
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return on(Ev::Number, {s, n}); }
    bool String(const char* s, rapidjson::SizeType n, bool) { return on(Ev::String, {s, n}); }
    bool Key(const char* s, rapidjson::SizeType n, bool) { return on(Ev::Key, {s, n}); }
    bool StartObject() { return on(Ev::StartObject, {}); }
    bool EndObject(rapidjson::SizeType) { return on(Ev::EndObject, {}); }
    bool StartArray() { return on(Ev::StartArray, {}); }
    bool EndArray(rapidjson::SizeType) { return on(Ev::EndArray, {}); }

    // The message that stopped the parse, when the handler stopped it.
    const std::u16string& failure() const noexcept { return failure_; }

    LoadedBook finish();

  private:
    // The containers that are streamed rather than captured, innermost last. Only the top object,
    // the sheet list, a sheet, its cell list and one cell entry are ever on this stack.
    enum class Frame : uint8_t { Top, Sheets, Sheet, Cells, Entry };
    // Where deliver sends a captured value once its last node is on the tape.
    enum class Target : uint8_t { Top, Sheet, Entry };

    // A FileReadError becomes a false return, with its message kept. The parser then stops with
    // kParseErrorTermination, and deserializeBook throws the kept message. Any other exception
    // passes straight through the parser.
    bool on(Ev ev, std::string_view s) {
        try {
            handle(ev, s);
            return true;
        } catch (const FileReadError& e) {
            failure_ = e.message();
            return false;
        }
    }

    void handle(Ev ev, std::string_view s);
    void key(std::string_view s);
    void closeFrame();
    void startCapture(Target target, Ev ev, std::string_view s);
    void capture(Ev ev, std::string_view s);
    void deliver();

    void topValue(JsonRef v);
    void beginSheet();
    void sheetValue(JsonRef v);
    void endSheet();
    void beginEntry();
    void entryScalar(Ev ev, std::string_view s);
    void entryComposite(JsonRef v);
    void storeCell();
    void placeArrays();
    void remapDeferredStyles();

    void styles(JsonRef v);
    void names(JsonRef v);

    std::unique_ptr<Workbook> wb_;
    std::u16string failure_;

    // Where the stream is.
    std::vector<Frame> frames_;
    // Counts every open container, streamed, skipped or captured, so that MaxDepth covers them
    // all.
    int depth_ = 0;
    int skip_ = 0;  // nesting inside a value of an unknown key, which is skipped
    // True while the tape holds a value whose last container has not closed yet.
    bool capturing_ = false;
    Target target_ = Target::Top;
    JsonTape tape_;

    // The top-level object.
    int topKey_ = -1;
    // One bit per TopKey already met, used both to refuse duplicates and to check the required
    // keys.
    unsigned topSeen_ = 0;
    std::vector<StyleId> styleMap_;  // file index -> workbook index
    bool stylesRead_ = false;
    bool deferredStyles_ = false;  // cells came before the styles and hold file indices
    struct NameEntry {
        std::u16string name, refers;
        std::optional<int64_t> sheet;
    };
    std::vector<NameEntry> names_;
    // Held as a wide integer from the file and clamped to the sheet count only in finish, when
    // that count is known.
    int64_t active_ = 0;

    // The sheet being read.
    Sheet* sheet_ = nullptr;
    // Counts sheets from 1 once beginSheet has run; messages and default names use it.
    std::size_t sheetCount_ = 0;
    int sheetKey_ = -1;
    unsigned sheetSeen_ = 0;
    std::optional<std::u16string> name_;
    // Zero means the key was absent. The number decoder allows 0, which also falls back to the
    // default in endSheet.
    double defRow_ = 0, defCol_ = 0;
    // Keyed by column or row index. They are applied in endSheet after the defaults, whatever
    // order the keys came in.
    std::map<int32_t, double> colSizes_, rowSizes_;
    // The sheet's array formulas, placed over its cells once they are all read.
    std::vector<std::pair<Rect, std::u16string>> arrays_;

    // The cell entry being read: [row, col, value, formula, style].
    std::size_t entryCount_ = 0;
    // The next position, 0 to 4, within the current entry. An entry must close with exactly 5
    // positions filled.
    int slot_ = 0;
    int32_t row_ = 0, col_ = 0;
    Value value_;
    bool hasFormula_ = false;
    std::u16string formula_;
    // This total is never reset between sheets, so OpenFormulaTextLimit bounds the whole workbook.
    // It is counted in UTF-16 units.
    uint64_t formulaText_ = 0;  // of every formula read so far
    // The style index as written in the file. It is mapped through styleMap_ in storeCell, or
    // later in remapDeferredStyles.
    StyleId styleRaw_ = 0;
    // A reused buffer for decoding a value string or error code to UTF-16.
    std::u16string scratch_;
};

// The order of the checks matters. Depth is counted first so skipped and captured values are
// limited too. A skipped value then swallows its events, and a capture takes keys and closes as
// well. Only after that do keys and closes belong to the streamed frames.
void BookReader::handle(Ev ev, std::string_view s) {
    const bool opens = ev == Ev::StartObject || ev == Ev::StartArray;
    const bool closes = ev == Ev::EndObject || ev == Ev::EndArray;
    // For example, a document whose outermost object holds 64 nested arrays opens its 65th
    // container at the innermost one, and that is refused.
    if (opens && ++depth_ > MaxDepth) damaged("its values are nested more than 64 levels deep");
    if (closes) --depth_;
    // For an unknown key whose value is {"a":[1]}, the opening brace sets skip_ to 1 below, the
    // bracket raises it to 2, and the two closes bring it back to 0. A scalar value of an unknown
    // key is a single event and needs no skipping.
    if (skip_ > 0) {
        if (opens) ++skip_;
        if (closes) --skip_;
        return;
    }
    if (capturing_) {
        capture(ev, s);
        return;
    }
    if (ev == Ev::Key) {
        key(s);
        return;
    }
    // Any close that reaches here ends a streamed frame, because captured and skipped closes were
    // taken above.
    if (closes) {
        closeFrame();
        return;
    }
    // The first event must open an object; a bare array or scalar at the top is not a workbook.
    if (frames_.empty()) {
        if (ev != Ev::StartObject) throw FileReadError(u"The file is not a Cellora workbook.");
        frames_.push_back(Frame::Top);
        return;
    }
    switch (frames_.back()) {
        case Frame::Top:
            // topKey_ still holds the key just read, since in an object every value directly
            // follows its key.
            if (topKey_ < 0) {
                if (opens) skip_ = 1;  // a key this version does not know
            } else if (topKey_ == TopSheets) {
                if (ev != Ev::StartArray) damaged("\"sheets\" is not a list of sheets");
                frames_.push_back(Frame::Sheets);
            } else {
                // Even a scalar is captured. Its tape then has nothing open, so capture delivers
                // it at once.
                startCapture(Target::Top, ev, s);
            }
            return;
        case Frame::Sheets:
            if (ev != Ev::StartObject) {
                damaged("sheet " + std::to_string(sheetCount_ + 1) + " is not an object");
            }
            beginSheet();
            frames_.push_back(Frame::Sheet);
            return;
        case Frame::Sheet:
            if (sheetKey_ < 0) {
                if (opens) skip_ = 1;
            } else if (sheetKey_ == KCells) {
                if (ev != Ev::StartArray) damaged("\"cells\" is not a list of cell entries");
                frames_.push_back(Frame::Cells);
            } else {
                startCapture(Target::Sheet, ev, s);
            }
            return;
        // entryCount_ is raised before the check, so the message names the entry that is wrong.
        case Frame::Cells:
            ++entryCount_;
            if (ev != Ev::StartArray) {
                damaged("cell entry " + std::to_string(entryCount_) +
                        " is not [row, column, value, formula, style]");
            }
            beginEntry();
            frames_.push_back(Frame::Entry);
            return;
        case Frame::Entry:
            // A sixth element in an entry is refused here, before any of it is read.
            if (slot_ >= 5) {
                damaged("cell entry " + std::to_string(entryCount_) +
                        " is not [row, column, value, formula, style]");
            }
            // A container in an entry is captured; deliver advances slot_ when the container
            // closes. A scalar advances it here.
            if (opens) {
                startCapture(Target::Entry, ev, s);
            } else {
                entryScalar(ev, s);
                ++slot_;
            }
            return;
    }
}

// Only known keys are marked, so an unknown key may repeat while a known one is refused the second
// time, such as "cells" appearing twice in one sheet.
void BookReader::key(std::string_view s) {
    // Keys arrive only in the two objects that are streamed; every other object is captured.
    auto mark = [&](unsigned& seen, int k) {
        if (k < 0) return;
        if (seen & (1u << k)) damaged("the key " + quoted(s) + " appears twice");
        seen |= 1u << k;
    };
    // Only the top object and a sheet object reach this function, because Sheets, Cells and Entry
    // are arrays and hold no keys.
    if (frames_.back() == Frame::Top) {
        topKey_ = findKey(s, TopKeys);
        mark(topSeen_, topKey_);
    } else {
        sheetKey_ = findKey(s, SheetKeys);
        mark(sheetSeen_, sheetKey_);
    }
}

// Closing an entry stores it only once all five positions were filled. Closing a sheet finishes
// that sheet. The required top-level keys are checked later, in finish.
void BookReader::closeFrame() {
    const Frame f = frames_.back();
    frames_.pop_back();
    switch (f) {
        case Frame::Entry:
            if (slot_ != 5) {
                damaged("cell entry " + std::to_string(entryCount_) +
                        " is not [row, column, value, formula, style]");
            }
            storeCell();
            return;
        case Frame::Sheet:
            endSheet();
            return;
        case Frame::Top:
        case Frame::Sheets:
        case Frame::Cells:
            return;
    }
}

// Clearing the tape puts each captured value's root at node 0, where deliver looks for it.
void BookReader::startCapture(Target target, Ev ev, std::string_view s) {
    tape_.clear();
    capturing_ = true;
    target_ = target;
    capture(ev, s);
}

void BookReader::capture(Ev ev, std::string_view s) {
    switch (ev) {
        case Ev::Null:
            tape_.scalar(Kind::Null, {});
            break;
        case Ev::False:
            tape_.scalar(Kind::False, {});
            break;
        case Ev::True:
            tape_.scalar(Kind::True, {});
            break;
        case Ev::Number:
            tape_.scalar(Kind::Number, s);
            break;
        case Ev::String:
            tape_.scalar(Kind::String, s);
            break;
        case Ev::Key:
            tape_.scalar(Kind::Key, s);
            break;
        case Ev::StartObject:
            tape_.open(Kind::Object);
            break;
        case Ev::StartArray:
            tape_.open(Kind::Array);
            break;
        case Ev::EndObject:
        case Ev::EndArray:
            tape_.close();
            break;
    }
    // The message names what held the oversized value: the top-level key, the sheet key, or the
    // cell entry by number.
    if (tape_.size() > MaxCapturedNodes) {
        const std::string what = target_ == Target::Top ? quoted(TopKeys[topKey_])
                                 : target_ == Target::Sheet
                                     ? quoted(SheetKeys[sheetKey_])
                                     : "cell entry " + std::to_string(entryCount_);
        damaged(what + " holds more than " + groupedCount(MaxCapturedNodes) + " values");
    }
    // Nothing open means the value is complete: either a lone scalar, or the close that matches
    // the first open.
    if (tape_.openCount() == 0) {
        capturing_ = false;
        deliver();
    }
}

// The entry case advances slot_ here because a captured element occupies one position, just as a
// scalar does.
void BookReader::deliver() {
    const JsonRef root(tape_, 0);
    switch (target_) {
        case Target::Top:
            topValue(root);
            return;
        case Target::Sheet:
            sheetValue(root);
            return;
        case Target::Entry:
            entryComposite(root);
            ++slot_;
            return;
    }
}

// File index i maps to styleMap_[i]. Entry 0 always maps to the workbook's style 0, so with file
// styles [d, A, B] the map is [0, styleIndex(A), styleIndex(B)].
void BookReader::styles(JsonRef v) {
    auto what = [] { return std::string("\"styles\""); };
    expect(v, Kind::Array, what, "a list of styles");
    std::size_t i = 0;
    v.forEachItem([&](JsonRef item) {
        // Entry 0 is the default style, whatever it holds.
        styleMap_.push_back(i == 0 ? 0 : wb_->styleIndex(style(item, i)));
        ++i;
    });
    // An empty list still maps index 0. Any index of 1 or more then falls outside the map and
    // becomes the default style.
    if (styleMap_.empty()) styleMap_.push_back(0);
    // From here on, storeCell maps style indices as cells arrive instead of deferring them.
    stylesRead_ = true;
}

// Names are only collected here and set in finish. A scope is a sheet index, and that sheet may
// not have been read yet.
void BookReader::names(JsonRef v) {
    auto list = [] { return std::string("\"names\""); };
    expect(v, Kind::Array, list, "a list of names");
    std::size_t i = 0;
    v.forEachItem([&](JsonRef item) {
        ++i;
        auto what = [&] { return "name entry " + std::to_string(i); };
        // A non-array counts as zero elements, so it gets the same message as an array of the
        // wrong length.
        const std::size_t n = item.is(Kind::Array) ? item.itemCount() : 0;
        if (n != 2 && n != 3)
            damaged(what() + " is not [name, definition] or [name, definition, sheet]");
        NameEntry e{text(*item.item(0), what), text(*item.item(1), what), std::nullopt};
        // A scope that names no sheet, whatever its type, leaves the name workbook-wide.
        if (n == 3) {
            // A scope that is not a number stays unset. A number outside 0 to INT32_MAX is passed
            // to readInteger's range, and finish also ignores an index with no sheet.
            if (auto scope = *item.item(2); scope.is(Kind::Number)) {
                e.sheet = readInteger(scope.text(), 0, INT32_MAX);
            }
        }
        names_.push_back(std::move(e));
    });
}

void BookReader::topValue(JsonRef v) {
    switch (topKey_) {
        case TopV:
            // The version is compared as a number, so "1", "1.0" and "1e0" are all accepted.
            if (!v.is(Kind::Number) || readNumber(v.text()) != 1.0) {
                throw FileReadError(u"Unsupported Cellora file version");
            }
            return;
        case TopStyles:
            styles(v);
            return;
        case TopNames:
            names(v);
            return;
        case TopActive: {
            auto what = [] { return std::string("\"active\""); };
            // Clamped to the sheets there are once they are all read.
            active_ = static_cast<int64_t>(number(v, -1e9, 1e9, what));
            return;
        }
        // TopSheets is streamed and never reaches this function as a captured value.
        default:
            return;
    }
}

// --- Sheets ----------------------------------------------------------------------------------

void BookReader::beginSheet() {
    // The workbook starts with one sheet; the first sheet of the file takes it over.
    sheet_ = sheetCount_ == 0 ? wb_->sheets()[0] : &wb_->addSheet(u"");
    ++sheetCount_;
    // This prefix stays set while the sheet is read; endSheet clears it.
    where_ = "in sheet " + std::to_string(sheetCount_) + ", ";
    sheetKey_ = -1;
    sheetSeen_ = 0;
    name_.reset();
    defRow_ = defCol_ = 0;
    colSizes_.clear();
    rowSizes_.clear();
    arrays_.clear();
    entryCount_ = 0;
}

// Each value arrives whole from the tape. The list helper numbers the items from 1 for messages.
void BookReader::sheetValue(JsonRef v) {
    const std::string_view key = SheetKeys[sheetKey_];
    auto what = [&] { return quoted(key); };
    auto list = [&](const char* shape, auto&& each) {
        expect(v, Kind::Array, what, shape);
        std::size_t i = 0;
        v.forEachItem([&](JsonRef item) { each(item, ++i); });
    };
    Sheet& s = *sheet_;
    switch (sheetKey_) {
        // Kept aside so that endSheet can tell a missing or empty name from a real one.
        case KName:
            name_ = text(v, [] { return std::string("the sheet name"); });
            return;
        // The sizes are only gathered here. endSheet applies them after the default, whether
        // "defCol" came before or after.
        case KCols:
            sizes(v, key, MaxCols, colSizes_);
            return;
        case KRows:
            sizes(v, key, MaxRows, rowSizes_);
            return;
        case KDefRow:
            defRow_ = number(v, 0, MaxSize, what);
            return;
        case KDefCol:
            defCol_ = number(v, 0, MaxSize, what);
            return;
        case KMerges:
            list("a list of areas", [&](JsonRef item, std::size_t i) {
                s.merges.push_back(
                    area(item, [&] { return "entry " + std::to_string(i) + " of \"merges\""; }));
            });
            return;
        case KCf:
            list("a list of rules", [&](JsonRef item, std::size_t i) {
                CfRule r = rule(item, i);
                // The file's ids only had to be unique in the file.
                r.id = wb_->takeRuleId();
                s.cf.push_back(std::move(r));
            });
            return;
        case KLinks:
            list("a list of links",
                 [&](JsonRef item, std::size_t i) { s.hyperlinks.push_back(link(item, i)); });
            return;
        case KNotes:
            list("a list of notes",
                 [&](JsonRef item, std::size_t i) { s.comments.push_back(note(item, i)); });
            return;
        case KChecks:
            list("a list of checks",
                 [&](JsonRef item, std::size_t i) { s.validations.push_back(check(item, i)); });
            return;
        case KFreeze:
            // Exactly two elements are required. Each may equal the axis maximum, unlike the
            // selection bounds below.
            if (!v.is(Kind::Array) || v.itemCount() != 2)
                damaged("\"freeze\" is not [rows, columns]");
            s.freezeRows = static_cast<int32_t>(integer(*v.item(0), 0, MaxRows, what));
            s.freezeCols = static_cast<int32_t>(integer(*v.item(1), 0, MaxCols, what));
            return;
        case KTab:
            s.tabColor = text(v, what);
            return;
        case KGrid:
            // Only an explicit false hides the grid; null, numbers and anything else show it.
            s.showGrid = !v.is(Kind::False);
            return;
        case KFilter:
            s.filter = filter(v);
            return;
        // The areas are only collected here. They are laid over the cells in endSheet, because
        // "cells" may come before or after "arrays".
        case KArrays:
            list("a list of array formulas", [&](JsonRef item, std::size_t i) {
                auto entry = [&] { return "array formula " + std::to_string(i); };
                expect(item, Kind::Object, entry, "an object");
                const Rect rect =
                    area(required(item, "rect", entry), [&] { return "\"rect\" of " + entry(); });
                std::u16string formula = text(required(item, "formula", entry),
                                              [&] { return "\"formula\" of " + entry(); });
                arrays_.emplace_back(rect, std::move(formula));
            });
            return;
        case KSel: {
            if (!v.is(Kind::Array) || v.itemCount() != 4) {
                damaged("\"sel\" is not [row, column, row, column]");
            }
            int32_t at[4];
            for (std::size_t i = 0; i < 4; ++i) {
                // Even positions are rows and odd positions are columns; each must be a valid
                // index below its axis maximum.
                const int64_t limit = i % 2 == 0 ? MaxRows : MaxCols;
                at[i] = static_cast<int32_t>(integer(*v.item(i), 0, limit - 1, what));
            }
            s.sel = Selection{at[0], at[1], at[2], at[3]};
            return;
        }
        default:
            return;
    }
}

void BookReader::endSheet() {
    for (int k = 0; k < static_cast<int>(std::size(SheetKeys)); ++k) {
        if ((SheetRequired & (1u << k)) && !(sheetSeen_ & (1u << k))) {
            throw FileReadError(fromUtf8("Sheet " + std::to_string(sheetCount_) +
                                         " of the Cellora file has no " + quoted(SheetKeys[k]) +
                                         "."));
        }
    }
    Sheet& s = *sheet_;
    if (name_ && !name_->empty()) {
        s.name = std::move(*name_);
    } else {
        // "Sheet" and the first number from the sheet's position on that no earlier sheet has.
        const auto& sheets = wb_->sheets();
        // The search starts from the sheet's position and compares only earlier sheets, ignoring
        // case. For example, an unnamed third sheet after one named "sheet3" becomes "Sheet4".
        for (std::size_t n = sheetCount_;; ++n) {
            std::u16string candidate = u"Sheet" + asciiToU16(std::to_string(n));
            bool taken = false;
            for (std::size_t i = 0; i + 1 < sheetCount_; ++i) {
                taken = taken || equalsIgnoreCase(sheets[i]->name, candidate);
            }
            if (!taken) {
                s.name = std::move(candidate);
                break;
            }
        }
    }
    // Defaults first: a pair equal to its axis's default is then dropped by the axis.
    s.cols.setDef(defCol_ > 0 ? defCol_ : 64);
    for (const auto& [i, size] : colSizes_) s.cols.set(i, size);
    s.rows.setDef(defRow_ > 0 ? defRow_ : 20);
    for (const auto& [i, size] : rowSizes_) s.rows.set(i, size);
    // Arrays are placed before the bounds are recomputed, so array cells that had no cell entry
    // count toward the used area.
    placeArrays();
    s.recomputeBounds();
    where_.clear();
}

// --- Cells -----------------------------------------------------------------------------------

// Every cell of each array gets its formula, keeping the value and style it was written with.
void BookReader::placeArrays() {
    Sheet& s = *sheet_;
    int64_t total = 0;
    for (std::size_t i = 0; i < arrays_.size(); ++i) {
        const Rect& a = arrays_[i].first;
        // The total runs across all of the sheet's arrays and is checked before any cell is
        // touched, so a huge area is refused before it is filled.
        total += a.cellCount();
        if (total > MaxArrayCells) {
            damaged("its array formulas cover more than " + groupedCount(MaxArrayCells) + " cells");
        }
        s.cells.forEachInRect(a, [&](int32_t, int32_t, const CellRecord& rec) {
            // Only a cell that already holds an array formula is an overlap. A plain formula under
            // an array is replaced by it.
            if (rec.f && rec.f->arrayRect()) {
                damaged("array formula " + std::to_string(i + 1) + " overlaps an earlier one");
            }
        });
        // One formula object is shared by every cell of the area.
        const FormulaRef f = FormulaRef::make(arrays_[i].second, a);
        for (int32_t c = a.c1; c <= a.c2; ++c) {
            for (int32_t r = a.r1; r <= a.r2; ++r) {
                const CellRecord* cell = s.cells.get(r, c);
                // A cell that had no entry gets an empty value and style 0. A cell that had one
                // keeps its raw style, which remapDeferredStyles still maps when styles were
                // deferred.
                s.cells.put(r, c, CellRecord{cell ? cell->v : Value(), f, cell ? cell->s : 0});
            }
        }
    }
    arrays_.clear();
}

// row_ and col_ need no reset. Positions 0 and 1 are always set by a number or refused before the
// entry can be stored, and formula_ only counts when hasFormula_ is set.
void BookReader::beginEntry() {
    slot_ = 0;
    value_ = Value();
    hasFormula_ = false;
    styleRaw_ = 0;
}

void BookReader::entryScalar(Ev ev, std::string_view s) {
    auto entry = [&](const char* part) {
        return "the " + std::string(part) + " of cell entry " + std::to_string(entryCount_);
    };
    switch (slot_) {
        case 0:
        case 1: {
            const int64_t limit = slot_ == 0 ? MaxRows : MaxCols;
            // Anything but a whole number from 0 to the axis maximum minus one fails, including
            // strings and numbers out of range.
            auto n = ev == Ev::Number ? readInteger(s, 0, limit - 1) : std::nullopt;
            if (!n)
                damaged(entry(slot_ == 0 ? "row" : "column") + " is not " +
                        wholeNumbers(0, limit - 1));
            (slot_ == 0 ? row_ : col_) = static_cast<int32_t>(*n);
            return;
        }
        case 2:
            switch (ev) {
                case Ev::True:
                    value_ = Value::logical(true);
                    return;
                case Ev::False:
                    value_ = Value::logical(false);
                    return;
                case Ev::Number: {
                    // A number beyond the range of a double is the error a formula would give.
                    auto d = readNumber(s);
                    value_ = d ? Value::number(*d) : Value::error(ErrorCode::Num);
                    return;
                }
                case Ev::String:
                    assignUtf16(scratch_, s);
                    value_ = Value::text(scratch_);
                    return;
                // A null value, or one of an unexpected kind, leaves the cell's value empty.
                default:
                    return;
            }
        case 3:
            // Anything but text is no formula.
            if (ev == Ev::String) {
                assignUtf16(formula_, s);
                hasFormula_ = true;
            }
            return;
        case 4:
            // Anything but a positive whole number is the default style.
            if (ev == Ev::Number) {
                // A number out of range reads as 0, the default style.
                styleRaw_ = static_cast<StyleId>(readInteger(s, 0, UINT32_MAX).value_or(0));
            }
            return;
        default:
            return;
    }
}

void BookReader::entryComposite(JsonRef v) {
    switch (slot_) {
        case 0:
        case 1:
            damaged("cell entry " + std::to_string(entryCount_) +
                    " is not [row, column, value, formula, style]");
        // For example, {"x":1} has no "e" and becomes #VALUE!, and so does an "e" that is not a
        // string.
        case 2: {
            if (!v.is(Kind::Object)) {
                damaged("the value of cell entry " + std::to_string(entryCount_) + " is a list");
            }
            // {"e": code}; a code that is not an error's reads as #VALUE!.
            std::optional<ErrorCode> code;
            if (auto e = v.member("e"); e && e->is(Kind::String)) {
                assignUtf16(scratch_, e->text());
                code = errorByCode(scratch_);
            }
            value_ = Value::error(code.value_or(ErrorCode::Value));
            return;
        }
        default:
            return;  // a formula or style that is not a scalar counts as none
    }
}

void BookReader::storeCell() {
    CellRecord rec{std::move(value_), nullptr, 0};
    if (hasFormula_) {
        // A running total over every formula in the workbook. The load stops at the first formula
        // that pushes it past the limit.
        if ((formulaText_ += formula_.size()) > OpenFormulaTextLimit) {
            throw FileReadError(u"The Cellora file expands to too much data to open safely.");
        }
        rec.f = FormulaRef::make(formula_);
    }
    if (styleRaw_ > 0) {
        if (stylesRead_) {
            // When the styles were already read, the index is mapped now, and an index beyond the
            // file's list becomes the default.
            rec.s = styleRaw_ < styleMap_.size() ? styleMap_[styleRaw_] : 0;
        } else {
            rec.s = styleRaw_;  // a file index until the styles are read
            deferredStyles_ = true;
        }
    }
    value_ = Value();
    hasFormula_ = false;
    // Straight into the cell map: rebuildDeps registers every formula once the names and sheets
    // are all known, so registering each one on the way in would be work thrown away.
    if (rec.empty()) {
        sheet_->cells.erase(row_, col_);
    } else {
        sheet_->cells.put(row_, col_, std::move(rec));
    }
}

// Every nonzero style on every sheet is looked up in styleMap_. The changes are gathered during
// the walk and applied after it, so the cell map is not altered while it is being walked.
void BookReader::remapDeferredStyles() {
    for (Sheet* s : wb_->sheets()) {
        std::vector<std::pair<CellAddress, CellRecord>> changed;
        s->cells.forEach([&](int32_t r, int32_t c, const CellRecord& rec) {
            if (rec.s == 0) return;
            CellRecord out = rec;
            out.s = rec.s < styleMap_.size() ? styleMap_[rec.s] : 0;
            changed.push_back({CellAddress{r, c}, std::move(out)});
        });
        for (auto& [at, rec] : changed) {
            // A style mapped to the default can leave a record empty, and such a record is erased.
            // That is also why the bounds are recomputed.
            if (rec.empty()) {
                s->cells.erase(at.r, at.c);
            } else {
                s->cells.put(at.r, at.c, std::move(rec));
            }
        }
        s->recomputeBounds();
    }
}

// This runs only after a parse without error, and it can still throw. The styles are remapped
// before anything reads the cells. The names are set before rebuildDeps, which needs every name
// and sheet, and dependencies are rebuilt before the recalculation.
LoadedBook BookReader::finish() {
    for (int k = 0; k < static_cast<int>(std::size(TopKeys)); ++k) {
        if ((TopRequired & (1u << k)) && !(topSeen_ & (1u << k))) {
            throw FileReadError(fromUtf8("The Cellora file has no " + quoted(TopKeys[k]) + "."));
        }
    }
    if (deferredStyles_) remapDeferredStyles();
    const auto& sheets = wb_->sheets();
    for (NameEntry& n : names_) {
        std::optional<int32_t> scope;
        // A scope index with no sheet leaves the name workbook-wide. A valid index is turned into
        // that sheet's id.
        if (n.sheet && *n.sheet < static_cast<int64_t>(sheets.size())) {
            scope = sheets[static_cast<std::size_t>(*n.sheet)]->id;
        }
        wb_->setName(n.name, n.refers, scope);
    }
    normalizeSheetNames(*wb_);
    wb_->rebuildDeps();
    wb_->recalcAll();
    wb_->clearHistory();
    const auto last = static_cast<int64_t>(sheets.size()) - 1;
    // For example, with three sheets, "active" 7 gives 2 and -5 gives 0.
    const int active = static_cast<int>(std::clamp<int64_t>(active_, 0, last));
    return LoadedBook{std::move(wb_), active};
}

}  // namespace

LoadedBook deserializeBook(std::string_view text) {
    // The offset in the parser's message counts from after this mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    BookReader handler;
    rapidjson::Reader parser;
    rapidjson::MemoryStream stream(text.data(), text.size());
    // The iterative flag keeps the parser free of recursion however deep the text nests. The
    // numbers-as-strings flag routes every number through RawNumber as text.
    constexpr unsigned flags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    const rapidjson::ParseResult result = parser.Parse<flags>(stream, handler);
    if (result.IsError()) {
        // A stop caused by a handler message reports that message. Any other error reports the
        // parser's English text with the byte offset.
        if (result.Code() == rapidjson::kParseErrorTermination && !handler.failure().empty()) {
            throw FileReadError(handler.failure());
        }
        throw FileReadError(fromUtf8(std::string(rapidjson::GetParseError_En(result.Code())) +
                                     " (at byte " + std::to_string(result.Offset()) + ")"));
    }
    // If anything throws before this point, the handler and its half-built workbook are destroyed
    // with it, so no workbook is handed out.
    return handler.finish();
}

}  // namespace cellora
