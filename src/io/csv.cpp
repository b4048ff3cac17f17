// Delimited text. The dialect, as read:
// - UTF-8 only; a leading byte-order mark is dropped and malformed bytes read as U+FFFD. Other
//   character sets (UTF-16, Latin-1) are not recognised.
// - The delimiter is sniffed from the first 5 lines (at most 4000 UTF-16 units): comma,
//   semicolon, tab or vertical bar, whichever occurs most outside quoted fields; comma on a tie
//   with it or when none occurs. Quoted fields are skipped so that a column of "1;5" texts
//   does not make a comma file look semicolon-separated.
// - A quote opens a quoted field only as the field's first character; inside, "" is one quote
//   and line breaks are data. Text after the closing quote joins the field ("ab"cd is abcd). A
//   quote elsewhere is an ordinary character. No escape character, no comment lines, no
//   trimming of spaces around fields.
// - LF, CR LF and a lone CR end a row; an empty line is a row with one empty field; a final
//   line break adds no row. Rows may have different lengths.
// - Fields are typed as if the user had typed them, except that these stay text: a field that
//   begins with "=" (never a formula), a whole field of an optional sign, "0" and more digits
//   (007, -01: codes whose zeros matter), and a whole field of an optional sign and 16 or more
//   digits (card and account numbers a double would round). Zero-padded dates and times
//   (01/15/2024, 09:30) are typed like any other field.
// And as written: the displayed text of every cell from A1 to the last row and column holding a
// value or a formula (a cell holding only a style adds nothing), UTF-8 with a byte-order mark,
// commas, CR LF after every row. A field is quoted when it holds a quote, a line break or any of
// the four delimiter candidates, or begins or ends with white space, so that the sniffer and the
// parser read the file back to the same fields.

#include "io/csv.h"

#include <charconv>
#include <cstring>
#include <unordered_map>

#include "format/number_format.h"
#include "input/input.h"
#include "io/file_error.h"
#include "io/open_limits.h"
#include "io/transcode.h"

namespace cellora {

namespace {

constexpr char Candidates[] = {',', ';', '\t', '|'};
constexpr std::string_view Bom = "\xEF\xBB\xBF";

std::string_view withoutBom(std::string_view text) {
    if (text.substr(0, Bom.size()) == Bom) text.remove_prefix(Bom.size());
    return text;
}

[[noreturn]] void unterminatedQuote() {
    throw FileReadError(u"The CSV file ends inside a quoted value (missing closing quote).");
}

// One pass over the bytes: field(std::string_view) for each field, rowEnd() after each row.
// Delimiters, quotes and line breaks are ASCII, so UTF-8 text splits correctly byte by byte.
template <typename Field, typename RowEnd>
void scanDelimited(std::string_view text, char delimiter, Field&& field, RowEnd&& rowEnd) {
    text = withoutBom(text);
    const char* p = text.data();
    const char* const end = p + text.size();
    auto scanBare = [&] {
        while (p < end && *p != delimiter && *p != '\n' && *p != '\r') ++p;
    };
    std::string quoted;
    bool rowHasContent = false;
    std::size_t fieldsInRow = 0;
    for (;;) {
        std::string_view f;
        if (p < end && *p == '"') {
            rowHasContent = true;
            quoted.clear();
            ++p;
            for (;;) {
                const auto* q = static_cast<const char*>(std::memchr(p, '"', end - p));
                if (!q) unterminatedQuote();
                quoted.append(p, q);
                p = q + 1;
                if (p < end && *p == '"') {
                    quoted += '"';
                    ++p;
                    continue;
                }
                break;
            }
            const char* rest = p;
            scanBare();
            quoted.append(rest, p);
            f = quoted;
        } else {
            const char* start = p;
            scanBare();
            f = std::string_view(start, static_cast<std::size_t>(p - start));
            if (!f.empty()) rowHasContent = true;
        }
        if (p == end) {
            // A final line break leaves an empty last line behind: that is no row.
            if (rowHasContent || !f.empty() || fieldsInRow > 0) {
                field(f);
                rowEnd();
            }
            return;
        }
        field(f);
        if (*p == delimiter) {
            ++p;
            ++fieldsInRow;
            rowHasContent = true;
            continue;
        }
        if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
        ++p;
        rowEnd();
        fieldsInRow = 0;
        rowHasContent = false;
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The fields that must stay text so that importing loses nothing.
bool keptAsText(std::string_view f) {
    if (f.front() == '=') return true;
    std::size_t i = (f.front() == '+' || f.front() == '-') ? 1 : 0;
    const std::size_t digitsFrom = i;
    while (i < f.size() && isDigit(f[i])) ++i;
    if (i != f.size()) return false;
    const std::size_t digits = f.size() - digitsFrom;
    const bool leadingZero = digits >= 2 && f[digitsFrom] == '0';
    return leadingZero || digits >= 16;
}

// The commonest field, a plain decimal ("-12", "7268.25"), read without the full recognition:
// parseInput gives such text exactly this number and no format. Anything else gives nothing.
std::optional<double> plainDecimal(std::string_view f) {
    const bool negative = f.front() == '-';
    const std::size_t from = (negative || f.front() == '+') ? 1 : 0;
    std::size_t i = from;
    while (i < f.size() && isDigit(f[i])) ++i;
    if (i == from) return std::nullopt;
    if (i < f.size() && f[i] == '.') {
        const std::size_t point = ++i;
        while (i < f.size() && isDigit(f[i])) ++i;
        if (i == point) return std::nullopt;
    }
    if (i != f.size()) return std::nullopt;
    double v = 0;
    const auto res = std::from_chars(f.data() + from, f.data() + f.size(), v);
    if (res.ec != std::errc() || res.ptr != f.data() + f.size()) return std::nullopt;
    return negative ? -v : v;
}

}  // namespace

char sniffDelimiter(std::string_view text) {
    text = withoutBom(text);
    // 4000 UTF-16 units never take more than 12000 bytes.
    std::u16string sample = fromUtf8(text.substr(0, 12000));
    if (sample.size() > 4000) sample.resize(4000);
    std::size_t counts[std::size(Candidates)] = {};
    bool inQuotes = false;
    bool fieldStart = true;
    int lines = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const char16_t c = sample[i];
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < sample.size() && sample[i + 1] == u'"') {
                    ++i;
                } else {
                    inQuotes = false;
                }
            }
            continue;
        }
        if (c == u'"' && fieldStart) {
            inQuotes = true;
            fieldStart = false;
            continue;
        }
        if (c == u'\n') {
            if (++lines == 5) break;
            fieldStart = true;
            continue;
        }
        fieldStart = c == u'\r';
        for (std::size_t k = 0; k < std::size(Candidates); ++k) {
            if (c == static_cast<char16_t>(Candidates[k])) {
                ++counts[k];
                fieldStart = true;
            }
        }
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < std::size(Candidates); ++k) {
        if (counts[k] > counts[best]) best = k;
    }
    return counts[best] > 0 ? Candidates[best] : ',';
}

std::vector<std::vector<std::u16string>> parseDelimited(std::string_view text,
                                                        std::optional<char> delimiter) {
    std::vector<std::vector<std::u16string>> rows(1);
    scanDelimited(
        text, delimiter ? *delimiter : sniffDelimiter(text),
        [&](std::string_view f) { rows.back().push_back(fromUtf8(f)); },
        [&] { rows.emplace_back(); });
    rows.pop_back();
    return rows;
}

std::unique_ptr<Workbook> readCsv(std::string_view text) {
    auto wb = std::make_unique<Workbook>();
    Sheet& sheet = *wb->sheets()[0];
    // Typing into an empty cell of a fresh workbook is parseInput under the General format,
    // with the suggested format interned as the cell's whole style. Writing that directly gives
    // the cells setCellFromInput would give, without journalling and queueing millions of cells
    // for an undo entry and a recalculation that an import discards at once.
    std::unordered_map<std::u16string, StyleId> formatStyles;
    auto styleFor = [&](const std::u16string& fmt) {
        auto it = formatStyles.find(fmt);
        if (it != formatStyles.end()) return it->second;
        StyleRecord style;
        style.fmt = fmt;
        return formatStyles.emplace(fmt, wb->styleIndex(style)).first->second;
    };
    std::u16string field;
    int64_t rows = 0;
    int64_t col = 0;
    bool tooWide = false;
    int64_t stored = 0;
    auto store = [&](std::string_view f) {
        // One-character fields make cells of 24 bytes and more: 256 MiB of them would not fit.
        if (++stored > OpenCellLimit) {
            throw FileReadError(u"The CSV file expands to too much data to open safely.");
        }
        const auto r = static_cast<int32_t>(rows);
        const auto c = static_cast<int32_t>(col);
        const bool text = keptAsText(f);
        if (!text) {
            if (auto n = plainDecimal(f)) {
                sheet.cells.put(r, c, CellRecord::ofValue(Value::number(*n)));
                return;
            }
        }
        assignUtf16(field, f);
        if (!text) {
            ParsedInput in = parseInput(field, std::nullopt);
            if (!in.f && !in.v.isBlank()) {
                sheet.cells.put(
                    r, c, CellRecord{std::move(in.v), nullptr, in.fmt ? styleFor(*in.fmt) : 0});
                return;
            }
        }
        sheet.cells.put(r, c, CellRecord::ofValue(Value::text(field)));
    };
    scanDelimited(
        text, sniffDelimiter(text),
        [&](std::string_view f) {
            if (col >= MaxCols) {
                tooWide = true;
            } else if (rows < MaxRows && !f.empty()) {
                store(f);
            }
            ++col;
        },
        [&] {
            ++rows;
            col = 0;
        });
    if (rows > MaxRows) {
        throw FileReadError(fromUtf8("The CSV file has " + groupedCount(rows) +
                                     " rows; Cellora supports at most " + groupedCount(MaxRows) +
                                     "."));
    }
    if (tooWide) {
        throw FileReadError(
            fromUtf8("The CSV file has more than " + groupedCount(MaxCols) + " columns."));
    }
    sheet.recomputeBounds();
    wb->clearHistory();
    return wb;
}

namespace {

bool needsQuotes(std::u16string_view f) {
    if (f.empty()) return false;
    if (isSpace(f.front()) || isSpace(f.back())) return true;
    for (char16_t c : f) {
        switch (c) {
            case u'"':
            case u',':
            case u'\r':
            case u'\n':
            case u';':
            case u'\t':
            case u'|':
                return true;
            default:
                break;
        }
    }
    return false;
}

void appendField(std::string& out, std::u16string_view f) {
    if (!needsQuotes(f)) {
        appendUtf8(out, f);
        return;
    }
    out += '"';
    for (std::size_t from = 0;;) {
        const std::size_t q = f.find(u'"', from);
        appendUtf8(out, f.substr(from, q == std::u16string_view::npos ? q : q + 1 - from));
        if (q == std::u16string_view::npos) break;
        out += '"';
        from = q + 1;
    }
    out += '"';
}

}  // namespace

std::string writeCsv(const Workbook& wb, const Sheet& sheet) {
    std::string all;
    writeCsv(wb, sheet, [&](std::string_view piece) { all += piece; });
    return all;
}

void writeCsv(const Workbook& wb, const Sheet& sheet, const ByteSink& sink) {
    constexpr std::size_t Piece = std::size_t{1} << 20;
    // Cells holding only a style add nothing: a style saved out to the last row and column
    // would otherwise make billions of empty fields.
    const auto used = sheet.dataRect();
    if (!used) return;
    const int32_t lastRow = used->r2;
    const int32_t lastCol = used->c2;
    std::string out(Bom);
    out.reserve(Piece + Piece / 4);
    int32_t row = 0;
    int32_t written = 0;  // fields written in the current row
    FormatResult shown;
    // Empty fields pad every row out to the last used column.
    auto endRow = [&] {
        out.append(static_cast<std::size_t>(lastCol - written + (written > 0 ? 1 : 0)), ',');
        out += "\r\n";
        ++row;
        written = 0;
        if (out.size() >= Piece) {
            sink(out);
            out.clear();
        }
    };
    sheet.cells.forEachRowMajor(
        Rect{0, 0, lastRow, lastCol}, [&](int32_t r, int32_t c, const CellRecord& rec) {
            while (row < r) endRow();
            out.append(static_cast<std::size_t>(c - written + (written > 0 ? 1 : 0)), ',');
            // displayText's result, made in one buffer kept for every cell.
            const std::optional<std::u16string>& code = wb.styleOf(rec.s).fmt;
            formatValue(rec.v, code ? std::u16string_view(*code) : std::u16string_view(), shown);
            if (shown.text.find(FillMarker) != std::u16string::npos)
                std::erase(shown.text, FillMarker);
            appendField(out, shown.text);
            written = c + 1;
        });
    while (row <= lastRow) endRow();
    if (!out.empty()) sink(out);
}

}  // namespace cellora
