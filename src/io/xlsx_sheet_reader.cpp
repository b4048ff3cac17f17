// Worksheet parts, streamed: a sheet of a million cells never becomes a tree. Cells go straight
// into the cell store; dependencies are built once the whole workbook is in.
//
// Quirks kept: a "</...>" closes whatever is open; a cell without "r" follows the previous one.
// An array formula (<f t="array" ref="...">, in its top-left cell) is kept as one: every cell of
// its rectangle gets it, keeping its cached value until the load recalculates. One whose ref
// does not start at its own cell, overlaps an earlier array or would take the sheet's array
// cells past MaxArrayCells is read as an ordinary formula in its cell, the rest keeping their
// cached values.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/dates.h"
#include "formula/rewrite.h"
#include "io/open_limits.h"
#include "io/transcode.h"
#include "io/xlsx_common.h"
#include "io/xlsx_read_parts.h"

namespace cellora {

namespace {

using Event = XmlScanner::Event;

// Leaves the scanner after the end of the element whose Start it just returned.
void skipElement(XmlScanner& sc) {
    // Depth is taken just after the Start, so it counts the element being skipped. Its own End is
    // the first End that brings the depth below that, and any nested elements in between are
    // passed over.
    const int depth = sc.depth();
    for (;;) {
        const Event e = sc.next();
        if (e == Event::Eof || (e == Event::End && sc.depth() < depth)) return;
    }
}

// The decoded character data inside the element just started (nested markup skipped).
void readElementText(XmlScanner& sc, std::string& out) {
    out.clear();
    const int depth = sc.depth();
    for (;;) {
        const Event e = sc.next();
        if (e == Event::Eof || (e == Event::End && sc.depth() < depth)) return;
        // Only text at the element's own depth is kept, so text inside nested children is left
        // out.
        if (e == Event::Text && sc.depth() == depth) sc.appendText(out);
    }
}

// Reads a plain reference such as "AB3" into a zero-based address. Letters count in base 26 from
// A=1, so AB gives 1*26+2 = 28, column 27; digits 3 give row 2. A "$", a missing part or trailing
// text gives nullopt.
std::optional<CellAddress> parseA1(std::string_view s) {
    std::size_t i = 0;
    int32_t c = 0;
    // Up to four letters are read so that a fourth makes i > 3 and refuses the text, instead of
    // reading its first three as a column. The "| 0x20" folds upper case to lower.
    while (i < s.size() && i < 4 && std::isalpha(static_cast<unsigned char>(s[i]))) {
        c = c * 26 + ((s[i] | 0x20) - 'a' + 1);
        ++i;
    }
    if (i == 0 || i > 3 || c > MaxCols) return std::nullopt;
    if (i < s.size() && s[i] == '$') return std::nullopt;
    int64_t r = 0;
    const std::size_t digits = i;
    // At most eight digits are read. A ninth stays unread, and the i != s.size() check below then
    // refuses the reference.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - digits < 8)
        r = r * 10 + (s[i++] - '0');
    if (i == digits || i != s.size() || r < 1 || r > MaxRows) return std::nullopt;
    return CellAddress{static_cast<int32_t>(r - 1), c - 1};
}

// Text after the number is accepted, so "12px" gives 12. A missing attribute, or text that does
// not start with a digit (a leading "+" or space included), gives nullopt.
template <typename T>
std::optional<T> attrNumber(const XmlScanner& sc, std::string_view name) {
    const XmlAttr* a = sc.attr(name);
    if (!a) return std::nullopt;
    T v{};
    const auto [end, ec] = std::from_chars(a->raw.data(), a->raw.data() + a->raw.size(), v);
    if (ec != std::errc() || end == a->raw.data()) return std::nullopt;
    return v;
}

// Only "1" and "true" count; a missing attribute or any other text is false.
bool attrTrue(const XmlScanner& sc, std::string_view name) {
    const XmlAttr* a = sc.attr(name);
    return a && (a->raw == "1" || a->raw == "true");
}

// The number a text starts with, as the file's readers have always taken it.
std::optional<double> leadingNumber(std::string_view s) {
    // from_chars takes neither leading whitespace nor a "+", so both are dropped first. Trailing
    // text is not checked, so "12abc" gives 12.
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    if (s.starts_with('+')) s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // "inf" or "nan" parse but are refused here, so such a value is kept as text by the callers.
    if (ec != std::errc() || end == s.data() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A cell's "t": any other value, or none, is a number.
enum class CellType : uint8_t { Number, Shared, Str, Inline, Logical, Error, Date };

CellType cellTypeOf(const XmlAttr* t) noexcept {
    if (!t) return CellType::Number;
    const std::string_view v = t->raw;
    if (v == "s") return CellType::Shared;
    if (v == "str") return CellType::Str;
    if (v == "inlineStr") return CellType::Inline;
    if (v == "b") return CellType::Logical;
    if (v == "e") return CellType::Error;
    if (v == "d") return CellType::Date;
    return CellType::Number;
}

// Rounds half away from zero to whole pixels.
long pixels(double x) {
    return std::lround(x);
}

// One reader serves one sheet for a single read call. Cells from sheetData go straight through the
// appender. The small settings sections are built as nodes and applied to the sheet. The sections
// kept for later are returned. The buffers are reused from cell to cell.
class WorksheetReader {
  public:
    WorksheetReader(const SheetContext& ctx, Sheet& sheet)
        : ctx_(ctx), sheet_(sheet), cells_(sheet.cells) {}

    SheetSections read(XmlScanner& sc) {
        SheetSections sections;
        std::vector<Rect> merges;
        for (;;) {
            const Event e = sc.next();
            if (e == Event::Eof) break;
            // Depth 2 is a direct child of the worksheet root; deeper Starts are consumed by the
            // section readers.
            if (e != Event::Start || sc.depth() != 2) continue;
            if (!readsElementsOf(sc.ns())) {
                skipElement(sc);
                continue;
            }
            const std::string_view name = sc.name();
            if (name == "sheetData") {
                readSheetData(sc);
                // Arrays are placed only after the whole sheetData is in the store, since an array
                // reaches cells the file gives later or not at all.
                placeArrays();
            } else if (name == "sheetPr" || name == "sheetViews" || name == "sheetFormatPr" ||
                       name == "cols" || name == "mergeCells" || name == "autoFilter") {
                const XmlNode node = readElement(sc);
                readSection(node, merges);
            } else if (name == "conditionalFormatting") {
                // Each conditionalFormatting element is kept. A later hyperlinks or
                // dataValidations element replaces an earlier one.
                sections.conditionalFormats.push_back(readElement(sc));
            } else if (name == "hyperlinks") {
                sections.hyperlinks = readElement(sc);
            } else if (name == "dataValidations") {
                sections.validations = readElement(sc);
            } else {
                skipElement(sc);
            }
        }
        // Merges from every mergeCells section are gathered first and cleaned once here.
        sheet_.merges = cleanMerges(merges);
        // rowSizes_ is moved out, so a second read would hand over no sizes.
        sheet_.rows.setSizes(std::move(rowSizes_));
        sheet_.cols.touch();
        return sections;
    }

  private:
    void readSection(const XmlNode& node, std::vector<Rect>& merges);
    void readSheetData(XmlScanner& sc);
    void readCell(XmlScanner& sc, int32_t r, int32_t c);
    void placeArrays();

    const SheetContext& ctx_;
    Sheet& sheet_;
    CellStore::Appender cells_;
    std::map<int32_t, double> rowSizes_;
    std::string vText_, fText_;
    std::u16string formulaText_;
    struct SharedMaster {
        std::u16string text;
        int32_t r, c;
    };
    std::unordered_map<long, SharedMaster> masters_;
    // Array formulas met in their top-left cells, in file order.
    std::vector<FormulaRef> arrays_;
};

void WorksheetReader::readSection(const XmlNode& node, std::vector<Rect>& merges) {
    if (node.tag == "sheetPr") {
        sheet_.tabColor = resolveColor(node.child("tabColor"), ctx_.theme);
    } else if (node.tag == "sheetViews") {
        const XmlNode* view = node.child("sheetView");
        if (!view) return;
        // Only "0" turns the grid off; any other value leaves it as it was.
        if (view->attrOr("showGridLines") == "0") sheet_.showGrid = false;
        if (const XmlNode* pane = view->child("pane")) {
            const std::string state = pane->attrOr("state");
            // Panes in any other state, such as a plain split, leave the freeze unchanged.
            if (state == "frozen" || state == "frozenSplit") {
                // Missing or unparsed text counts as 0. Negative, zero and non-finite values give
                // 0. The cap at 1e6 keeps the int cast in range, and fractions are cut, so "2.7"
                // gives 2.
                auto whole = [&](const char* attr) {
                    double v = 0;
                    const std::string s = pane->attrOr(attr, "0");
                    std::from_chars(s.data(), s.data() + s.size(), v);
                    return std::isfinite(v) && v > 0 ? static_cast<int32_t>(std::min(v, 1e6)) : 0;
                };
                // Capping one below the sheet's size keeps at least one column and one row
                // unfrozen.
                sheet_.freezeCols = std::min(whole("xSplit"), MaxCols - 1);
                sheet_.freezeRows = std::min(whole("ySplit"), MaxRows - 1);
            }
        }
    } else if (node.tag == "sheetFormatPr") {
        // The height is in points and becomes pixels by 4/3. One within half a pixel of 20 (15pt)
        // is left as the default, so 15pt is skipped while 18pt sets 24px. The height is capped at
        // 409.5pt.
        double h = 0, w = 0;
        const std::string hs = node.attrOr("defaultRowHeight");
        if (std::from_chars(hs.data(), hs.data() + hs.size(), h).ec == std::errc() &&
            std::isfinite(h) && std::abs(h * 4 / 3 - 20) > 0.5 && h > 0)
            sheet_.rows.setDef(double(pixels(std::min(h, 409.5) * 4 / 3)));
        const std::string ws = node.attrOr("defaultColWidth");
        // The width in characters becomes pixels as w*7+5, rounded half up. For example 8.43 gives
        // 64.01, stored as 64; the width is capped at 255 characters.
        if (std::from_chars(ws.data(), ws.data() + ws.size(), w).ec == std::errc() && w > 0 &&
            std::isfinite(w))
            sheet_.cols.setDef(std::floor(std::min(w, 255.0) * 7 + 5 + 0.5));
    } else if (node.tag == "cols") {
        for (const XmlNode* col : node.childrenNamed("col")) {
            // min and max are one-based. Unparsed bounds, a min below 1, a reversed span, or a
            // span of more than 2001 columns skips the element whole.
            long lo = 0, hi = 0;
            const std::string a = col->attrOr("min"), b = col->attrOr("max");
            if (std::from_chars(a.data(), a.data() + a.size(), lo).ec != std::errc() ||
                std::from_chars(b.data(), b.data() + b.size(), hi).ec != std::errc())
                continue;
            // Clamping comes before the span check, so a max past the last column only shortens
            // the range.
            hi = std::min<long>(hi, MaxCols);
            if (lo < 1 || hi < lo || hi - lo + 1 > 2001) continue;
            const std::string hidden = col->attrOr("hidden");
            double width = 0;
            const std::string ws = col->attrOr("width");
            // A negative, non-finite or unparsed width means no width, and the columns are then
            // left alone unless hidden.
            const bool hasWidth =
                std::from_chars(ws.data(), ws.data() + ws.size(), width).ec == std::errc() &&
                std::isfinite(width) && width >= 0;
            for (long c = lo; c <= hi; ++c) {
                // Hidden wins over width and is stored as width 0, which the writer turns back
                // into a hidden column.
                if (hidden == "1" || hidden == "true")
                    sheet_.cols.set(int32_t(c - 1), 0);
                else if (hasWidth)
                    sheet_.cols.set(int32_t(c - 1), double(pixels(std::min(width, 255.0) * 7 + 5)));
            }
        }
    } else if (node.tag == "mergeCells") {
        // A mergeCell whose ref does not parse is dropped.
        for (const XmlNode* m : node.childrenNamed("mergeCell"))
            if (auto rect = parseRangeText(fromUtf8(m->attrOr("ref")))) merges.push_back(*rect);
    } else if (node.tag == "autoFilter") {
        // The filter keeps only its range; its criteria start empty.
        if (auto rect = parseRangeText(fromUtf8(node.attrOr("ref"))))
            sheet_.filter = FilterState{*rect, {}};
    }
}

void WorksheetReader::readSheetData(XmlScanner& sc) {
    const int depth = sc.depth();
    int32_t row = -1;
    int32_t col = -1;
    bool rowInside = false;
    for (;;) {
        const Event e = sc.next();
        if (e == Event::Eof || (e == Event::End && sc.depth() < depth)) break;
        if (e != Event::Start) continue;
        if (sc.is("row") && sc.depth() == depth + 1) {
            const auto r = attrNumber<int64_t>(sc, "r");
            // "r" is one-based; without it the row follows the previous one. Clamping to [-1,
            // MaxRows] turns r="0" into -1 and a too-large r into MaxRows, both outside. Their
            // cells are then ignored, and a row after them without "r" counts on from that value.
            row = r ? static_cast<int32_t>(std::clamp<int64_t>(*r - 1, -1, MaxRows)) : row + 1;
            // Resetting to -1 makes a first cell without "r" land in column A.
            col = -1;
            rowInside = row >= 0 && row < MaxRows;
            if (!rowInside) continue;
            // hidden wins over customHeight. An "ht" without customHeight is ignored, and so is an
            // "ht" that does not parse.
            if (attrTrue(sc, "hidden")) {
                rowSizes_[row] = 0;
            } else if (attrTrue(sc, "customHeight")) {
                if (auto ht = attrNumber<double>(sc, "ht"); ht && *ht >= 0 && std::isfinite(*ht))
                    rowSizes_[row] = double(pixels(std::min(*ht, 409.5) * 4 / 3));
            }
        } else if (sc.is("c") && rowInside && sc.depth() == depth + 2) {
            int32_t r = row;
            // A cell's own reference sets both its row and the running column, even when it names
            // another row. A next cell without "r" then follows it.
            if (const XmlAttr* ref = sc.attr("r")) {
                const auto addr = parseA1(ref->raw);
                // An unreadable reference drops the cell and leaves the running column unchanged.
                if (!addr) {
                    skipElement(sc);
                    continue;
                }
                r = addr->r;
                col = addr->c;
            } else {
                ++col;
            }
            // parseA1 already refuses columns past the last, so only the counting path can reach
            // MaxCols here.
            if (col >= MaxCols) {
                skipElement(sc);
                continue;
            }
            readCell(sc, r, col);
        }
    }
    // The appender is finished before placeArrays reads the store through sheet_.cells.
    cells_.finish();
}

void WorksheetReader::readCell(XmlScanner& sc, int32_t r, int32_t c) {
    StyleId style = 0;
    bool dateFormat = false;
    // A missing or out-of-range style index leaves style 0 and no date format.
    if (auto s = attrNumber<long>(sc, "s");
        s && *s >= 0 && static_cast<std::size_t>(*s) < ctx_.styles.xfStyle.size()) {
        style = ctx_.styles.xfStyle[*s];
        dateFormat = ctx_.styles.xfDate[*s];
    }
    // Decided now: the attribute's text lasts only until the scanner moves on.
    const CellType type = cellTypeOf(sc.attr("t"));
    bool hasV = false, hasF = false, sharedF = false;
    std::optional<Rect> array;
    std::optional<long> si;
    std::optional<XmlNode> inlineText;
    const int depth = sc.depth();
    // Most cells are a value alone, read at once; anything else takes the walk below.
    const auto simple = sc.takeSimpleChild("v");
    if (simple) {
        vText_.assign(*simple);
        hasV = true;
    }
    // The walk runs only when the cell was not a lone value.
    while (!simple) {
        const Event e = sc.next();
        if (e == Event::Eof || (e == Event::End && sc.depth() < depth)) break;
        // Only direct children of the cell are looked at; deeper Starts are consumed with their
        // parent.
        if (e != Event::Start || sc.depth() != depth + 1) continue;
        if (sc.is("v")) {
            readElementText(sc, vText_);
            hasV = true;
        } else if (sc.is("f")) {
            const XmlAttr* ft = sc.attr("t");
            // "si" is read for every formula, but it is used only when t="shared".
            sharedF = ft && ft->raw == "shared";
            si = attrNumber<long>(sc, "si");
            if (ft && ft->raw == "array") {
                const XmlAttr* ref = sc.attr("ref");
                // An array without a ref covers its own cell only. A ref that does not start at
                // this cell, such as "B2:C3" written in B3, is dropped, and the formula is read as
                // an ordinary one.
                array = ref ? parseRangeText(fromUtf8(ref->raw)) : Rect{r, c, r, c};
                if (array && (array->r1 != r || array->c1 != c)) array.reset();
            }
            readElementText(sc, fText_);
            hasF = true;
        } else if (sc.is("is")) {
            inlineText = readElement(sc);
        } else {
            skipElement(sc);
        }
    }

    Value v;
    if (type == CellType::Shared) {
        if (!ctx_.sharedStrings)
            throw std::runtime_error("Not a valid .xlsx file (shared strings part is missing).");
        // The index goes through leadingNumber and is then truncated by the cast, so "3.7" gives
        // entry 3. A missing, negative or too-large index gives empty text.
        const auto idx = hasV ? leadingNumber(vText_) : std::nullopt;
        const auto& sst = *ctx_.sharedStrings;
        v = idx && *idx >= 0 && *idx < double(sst.size()) ? Value::text(sst[std::size_t(*idx)])
                                                          : Value::text(Text());
    } else if (type == CellType::Str) {
        v = Value::text(fromUtf8(hasV ? vText_ : std::string()));
    } else if (type == CellType::Inline) {
        v = Value::text(inlineText ? richText(*inlineText) : std::u16string());
    } else if (type == CellType::Logical) {
        // Only exactly "1" is true.
        v = Value::logical(hasV && vText_ == "1");
    } else if (type == CellType::Error) {
        // Text that errorByCode does not recognise becomes a #VALUE! error.
        v = Value::error(errorByCode(fromUtf8(vText_)).value_or(ErrorCode::Value));
    } else if (type == CellType::Date) {
        // An ISO date, with or without a time, becomes a serial shown as a date or date-time.
        // Failing that, a time alone becomes a day fraction shown as h:mm:ss. A format is added
        // only when the cell's style has none. Text that is neither stays as text, and an empty
        // value leaves the cell blank.
        bool hasTime = false;
        std::optional<double> serial = hasV ? parseIsoDate(vText_, hasTime) : std::nullopt;
        const char16_t* format = hasTime ? u"m/d/yyyy h:mm" : u"m/d/yyyy";
        if (!serial && hasV) {
            serial = parseIsoTime(vText_);
            format = u"h:mm:ss";
        }
        if (serial) {
            v = Value::number(*serial);
            if (!ctx_.wb.styleOf(style).fmt) {
                StylePatch patch;
                patch.set.fmt = format;
                style = ctx_.wb.patchStyle(style, patch);
            }
        } else if (hasV && !vText_.empty()) {
            v = Value::text(fromUtf8(vText_));
        }
    } else if (hasV && !vText_.empty()) {
        // 1462 is the day gap between the 1904 and 1900 date systems. Only date-formatted numbers
        // from a 1904 workbook are shifted, so 0 becomes 1462.
        if (auto d = leadingNumber(vText_))
            v = Value::number(ctx_.date1904 && dateFormat ? *d + 1462 : *d);
        else
            v = Value::text(fromUtf8(vText_));
    }

    // The counter runs across the whole load, so many small texts can reach the limit together.
    if (v.isText() && ctx_.cellText) {
        *ctx_.cellText += v.asText().size();
        if (*ctx_.cellText > XlsxCellTextLimit)
            throw std::runtime_error(std::string(XmlTooMuchData));
    }

    FormulaRef formula;
    if (hasF) {
        // A shared formula with text is its master. It is stored under its si, and a later master
        // with the same si replaces it. Without an si it is still used here but cannot be reached
        // by others.
        if (sharedF && !fText_.empty()) {
            std::u16string text = stripFutureFunctionPrefixes(fText_);
            if (si) masters_[*si] = SharedMaster{text, r, c};
            formula = FormulaRef::make(text);
        } else if (sharedF) {
            auto it = si ? masters_.find(*si) : masters_.end();
            if (it != masters_.end())
                formula = FormulaRef::make(
                    relocateFormula(it->second.text, r - it->second.r, c - it->second.c));
        } else if (!fText_.empty()) {
            // Text without "_xl" cannot hold a prefix, so it is converted straight into the reused
            // buffer.
            if (fText_.find("_xl") == std::string::npos)
                assignUtf16(formulaText_, fText_);
            else
                formulaText_ = stripFutureFunctionPrefixes(fText_);
            // Only a non-shared formula can be an array; it is listed here and spread over its
            // rectangle in placeArrays.
            if (array) {
                formula = FormulaRef::make(formulaText_, *array);
                arrays_.push_back(formula);
            } else {
                formula = FormulaRef::make(formulaText_);
            }
        }
    }
    // A shared formula is copied into every cell that names it: count the copies.
    if (formula && ctx_.formulaText &&
        (*ctx_.formulaText += formula->text().size()) > OpenFormulaTextLimit)
        throw std::runtime_error(std::string(XmlTooMuchData));
    if (formula && ctx_.parseAhead) ctx_.parseAhead->add(formula);
    CellRecord rec{std::move(v), std::move(formula), style};
    // An empty record is not stored.
    if (rec.empty()) return;
    // A record that is stored but has no content by hasContent does not widen maxRow or maxCol.
    if (rec.hasContent()) {
        sheet_.maxRow = std::max(sheet_.maxRow, r);
        sheet_.maxCol = std::max(sheet_.maxCol, c);
    }
    cells_.put(r, c, std::move(rec));
}

// After the sheet's cells: every cell of each array gets its formula, cells the file left out
// included. Arrays are taken in file order; one overlapping an array already placed, or past the
// sheet's share of array cells, is read as an ordinary formula in its top-left cell.
void WorksheetReader::placeArrays() {
    std::unordered_set<const Formula*> placed;
    int64_t total = 0;
    for (const FormulaRef& f : arrays_) {
        const Rect& a = *f->arrayRect();
        const CellRecord* top = sheet_.cells.get(a.r1, a.c1);
        if (!top || top->f != f) continue;  // a later cell took its place
        // The cell budget is checked before the overlap scan, so an array that would pass the
        // limit is not scanned.
        bool clash = total + a.cellCount() > MaxArrayCells;
        if (!clash) {
            // The top-left cell's own formula is not yet in placed, so an array never clashes with
            // itself.
            sheet_.cells.forEachInRect(a, [&](int32_t, int32_t, const CellRecord& rec) {
                clash = clash || (rec.f && placed.count(rec.f.get()) > 0);
            });
        }
        if (clash) {
            // On a clash only the top-left cell changes. It keeps its value and style but gets a
            // plain formula of the same text, and the other cells keep what the file gave them.
            CellRecord plain = *top;
            plain.f = FormulaRef::make(f->text());
            if (ctx_.parseAhead) ctx_.parseAhead->add(plain.f);
            sheet_.cells.put(a.r1, a.c1, std::move(plain));
            continue;
        }
        placed.insert(f.get());
        total += a.cellCount();
        // Each cell keeps its value and style and takes the array's formula; cells the file left
        // out get a blank value and style 0.
        for (int32_t c = a.c1; c <= a.c2; ++c) {
            for (int32_t r = a.r1; r <= a.r2; ++r) {
                const CellRecord* cell = sheet_.cells.get(r, c);
                sheet_.cells.put(r, c, CellRecord{cell ? cell->v : Value(), f, cell ? cell->s : 0});
            }
        }
        // The sheet's extent grows to the whole rectangle, even over cells that only hold the
        // formula.
        sheet_.maxRow = std::max(sheet_.maxRow, a.r2);
        sheet_.maxCol = std::max(sheet_.maxCol, a.c2);
    }
    arrays_.clear();
}

}  // namespace

// Every "_xlfn." and "_xlws." is removed wherever it occurs, string literals included. For example
// "_xlfn.CONCAT(A1)" gives "CONCAT(A1)". The work is done on UTF-8 bytes before converting.
std::u16string stripFutureFunctionPrefixes(std::string_view formula) {
    std::string out;
    out.reserve(formula.size());
    for (std::size_t i = 0; i < formula.size();) {
        if (formula.compare(i, 6, "_xlfn.") == 0 || formula.compare(i, 6, "_xlws.") == 0) {
            i += 6;
        } else {
            out += formula[i++];
        }
    }
    return fromUtf8(out);
}

namespace {

// Exactly n ASCII digits at pos; a text too short or any other character gives nullopt.
std::optional<int> isoDigits(std::string_view s, std::size_t pos, std::size_t n) {
    if (pos + n > s.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// hh:mm with optional :ss and fraction at s[i]; moves i past it. The fraction of a day.
std::optional<double> isoClock(std::string_view s, std::size_t& i) {
    const auto hh = isoDigits(s, i, 2), mm = isoDigits(s, i + 3, 2);
    // s[i + 2] is read only after the minutes were found, so it lies inside the text. Hour 24 and
    // minute 60 are refused. For example "13:30:15.5" gives 48615.5/86400, about 0.5627.
    if (!hh || !mm || s[i + 2] != ':' || *hh > 23 || *mm > 59) return std::nullopt;
    double sec = 0;
    i += 5;
    if (i < s.size() && s[i] == ':') {
        const auto ss = isoDigits(s, i + 1, 2);
        if (!ss) return std::nullopt;
        sec = *ss;
        i += 3;
        if (i < s.size() && s[i] == '.') {
            std::size_t j = i + 1;
            double scale = 0.1;
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
                sec += (s[j] - '0') * scale;
                scale /= 10;
                ++j;
            }
            // A "." with no digits after it is refused.
            if (j == i + 1) return std::nullopt;
            i = j;
        }
        // Fractions stay below one, so this refuses whole seconds of 60 and more.
        if (sec >= 60) return std::nullopt;
    }
    return (*hh * 3600 + *mm * 60 + sec) / 86400;
}

// Nothing, "Z" or an offset (±hh:mm, ±hhmm) from s[i] to the end; the offset is ignored.
bool isoZoneOnly(std::string_view s, std::size_t i) {
    // Only the sign, the length and the colon's place of an offset are checked. The time is kept
    // as written, with no shift for the zone.
    if (i >= s.size()) return true;
    const std::string_view zone = s.substr(i);
    const bool offset = (zone[0] == '+' || zone[0] == '-') &&
                        ((zone.size() == 6 && zone[3] == ':') || zone.size() == 5);
    return zone == "Z" || offset;
}

}  // namespace

std::optional<double> parseIsoDate(std::string_view s, bool& hasTime) {
    const auto y = isoDigits(s, 0, 4), m = isoDigits(s, 5, 2), d = isoDigits(s, 8, 2);
    // The digit checks run first, so s[4] and s[7] are read only once the text has at least ten
    // characters.
    if (!y || !m || !d || s[4] != '-' || s[7] != '-') return std::nullopt;
    if (*m < 1 || *m > 12 || *d < 1 || *d > daysInMonth(*y, *m)) return std::nullopt;
    const double day = dateToSerial(*y, *m, *d);
    // A date whose serial from dateToSerial is below 1 is refused.
    if (day < 1) return std::nullopt;
    // hasTime is written only after the date part passed; on earlier failures it keeps the
    // caller's value.
    hasTime = false;
    std::size_t i = 10;
    double time = 0;
    // A "T" or a space must be followed by a valid clock, or the whole text is refused.
    if (i < s.size() && (s[i] == 'T' || s[i] == ' ')) {
        ++i;
        const auto clock = isoClock(s, i);
        if (!clock) return std::nullopt;
        time = *clock;
        hasTime = true;
    }
    if (!isoZoneOnly(s, i)) return std::nullopt;
    return day + time;
}

std::optional<double> parseIsoTime(std::string_view s) {
    // A leading "T" is allowed, so "T06:00" and "06:00" both give 0.25.
    std::size_t i = s.starts_with('T') ? 1 : 0;
    const auto clock = isoClock(s, i);
    if (!clock || !isoZoneOnly(s, i)) return std::nullopt;
    return clock;
}

void readWorksheet(const SheetContext& ctx, Sheet& sheet, const std::string& partPath) {
    // A sheet whose part is absent is left as it is, without an error.
    if (!ctx.package.has(partPath)) return;
    WorksheetReader reader(ctx, sheet);
    XmlScanner sc = ctx.package.scan(partPath, XlsxStreamElementLimit);
    // The cells are read first; the returned sections are applied by readSheetRecords after them.
    const SheetSections sections = reader.read(sc);
    readSheetRecords(ctx, sheet, partPath, sections);
}

}  // namespace cellora
