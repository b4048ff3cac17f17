/*
 * Decides whether two CSV files agree field by field. compareCsvFiles reads both files whole and
 * walks them row by row in step, using two CsvRows readers. It pads the shorter row with empty
 * fields and passes each non-empty pair to fieldsAgree. fieldsAgree accepts equal text at once;
 * otherwise it parses both through readShown, which yields a value and the place value of its last
 * shown digit, so numbers rounded for display can still match. Disagreements are counted, and the
 * first three are described by cell reference.
 */
#include "agree.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "sheet_builder.h"

namespace cellora::workloads {

namespace {

// Rows of a CSV text held in memory: comma-separated, "" inside quotes, LF or CR LF.
class CsvRows {
  public:
    explicit CsvRows(std::string text) : text_(std::move(text)) {
        // A leading three-byte marker, when present, is skipped so it does not become part of the
        // first field of the first row.
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
    }

    // Returns false only once the text is used up, with fields then empty. A final line break does
    // not produce an extra empty row, because pos_ then equals the size. For example, a,"b""c"
    // followed by CR LF gives the two fields a and b"c.
    bool next(std::vector<std::string>& fields) {
        fields.clear();
        if (pos_ >= text_.size()) return false;
        std::string field;
        for (;;) {
            // A quoted part ends at a lone quote; any characters after it, up to the next
            // separator, are appended to the same field by the loop below.
            if (pos_ < text_.size() && text_[pos_] == '"') {
                ++pos_;
                while (pos_ < text_.size()) {
                    const char ch = text_[pos_++];
                    if (ch != '"') {
                        field += ch;
                    } else if (pos_ < text_.size() && text_[pos_] == '"') {
                        field += '"';
                        ++pos_;
                    } else {
                        break;
                    }
                }
            }
            while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
                   text_[pos_] != '\r') {
                field += text_[pos_++];
            }
            fields.push_back(std::move(field));
            field.clear();
            // A last line without a line break still returns its fields.
            if (pos_ >= text_.size()) return true;
            const char ch = text_[pos_++];
            if (ch == ',') continue;
            // CR LF counts as one line end, and a lone CR also ends the row.
            if (ch == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
            return true;
        }
    }

  private:
    std::string text_;
    std::size_t pos_ = 0;
};

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Shown {
    double value;
    double step;  // the place value of the last digit shown
};

// A displayed number: [-][$]digits with grouping commas[.digits][E±digits][%]; the minus may be
// U+2212.
std::optional<Shown> readShown(std::string_view s) {
    std::string plain;
    bool percent = false;
    if (!s.empty() && s.back() == '%') {
        percent = true;
        s.remove_suffix(1);
    }
    // decimals stays -1 until a point is seen and then counts the digits after it, so a number
    // with no point has step 10^exponent.
    int decimals = -1;
    int exponent = 0;
    std::size_t i = 0;
    constexpr std::string_view MinusSign = "\xE2\x88\x92";  // U+2212, as some programs show
    if (s.substr(0, MinusSign.size()) == MinusSign) {
        plain += '-';
        i = MinusSign.size();
    } else if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        plain += s[i++];
    }
    if (i < s.size() && s[i] == '$') ++i;
    bool digits = false;
    for (; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch >= '0' && ch <= '9') {
            plain += ch;
            digits = true;
            if (decimals >= 0) ++decimals;
        } else if (ch == ',' && decimals < 0 && digits) {
            continue;
        } else if (ch == '.' && decimals < 0) {
            plain += ch;
            decimals = 0;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        std::size_t at = i + 1;
        if (at < s.size() && s[at] == '+') ++at;
        const auto res = std::from_chars(s.data() + at, s.data() + s.size(), exponent);
        if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
        plain += 'e' + std::to_string(exponent);
    } else if (i != s.size()) {
        return std::nullopt;
    }
    Shown out{};
    if (std::from_chars(plain.data(), plain.data() + plain.size(), out.value).ec != std::errc()) {
        return std::nullopt;
    }
    // Example: "1,234.50%" gives plain "1234.50", decimals 2 and step 0.01, then value 12.345 and
    // step 0.0001 after the percent. "1.5E+3" gives decimals 1, exponent 3 and step 100.
    out.step = std::pow(10.0, exponent - std::max(decimals, 0));
    if (percent) {
        out.value /= 100;
        out.step /= 100;
    }
    return out;
}

}  // namespace

bool fieldsAgree(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const auto x = readShown(a);
    const auto y = readShown(b);
    if (!x || !y) return false;
    const double diff = std::fabs(x->value - y->value);
    const double relative = 1e-9 * std::max(std::fabs(x->value), std::fabs(y->value));
    // The coarser of the two steps sets the tolerance. For "3.14" against "3.141592653589793",
    // half of 0.01 is 0.005 and the difference is about 0.0016, so they agree. The 1e-9 factor
    // lets a difference of exactly half a step survive floating rounding.
    const double shown = 0.5 * std::max(x->step, y->step) * (1 + 1e-9);
    return diff <= std::max(relative, shown);
}

Agreement compareCsvFiles(const std::string& reference, const std::string& other) {
    CsvRows left(readWhole(reference));
    CsvRows right(readWhole(other));
    Agreement out;
    std::vector<std::string> a, b;
    int shownExamples = 0;
    // Rows count from 1 for the examples. A reader that has run out returns no fields, and resize
    // fills them with empty strings, so extra rows in the longer file are compared against empty.
    for (int64_t row = 1;; ++row) {
        const bool moreLeft = left.next(a);
        const bool moreRight = right.next(b);
        if (!moreLeft && !moreRight) break;
        const std::size_t width = std::max(a.size(), b.size());
        a.resize(width);
        b.resize(width);
        for (std::size_t c = 0; c < width; ++c) {
            // Fields empty in both files are not counted as compared.
            if (a[c].empty() && b[c].empty()) continue;
            ++out.compared;
            if (fieldsAgree(a[c], b[c])) continue;
            ++out.differing;
            // shownExamples keeps counting past three, but only the first three differences are
            // written, each like B7 "x" vs "y".
            if (shownExamples++ < 3) {
                if (!out.examples.empty()) out.examples += "; ";
                out.examples += columnName(int(c)) + std::to_string(row) + " \"" + a[c] +
                                "\" vs \"" + b[c] + "\"";
            }
        }
    }
    return out;
}

}  // namespace cellora::workloads
