/*
 * Translates between Number-tab format codes and the dialog's categories and options.
 * formatCategory classifies a code by testing for markers in a fixed order, and optionsOf reads
 * decimals, separator and currency symbol back off the code. buildCode runs the other way, writing
 * the code that a category's options produce. The list functions supply the ready-made codes for
 * the categories that choose from a list. Everything is a pure function of strings; the only
 * shared data are the Symbols set and the function-local statics, which are each built once.
 */
#include "shell/format_cells/number_codes.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "shell/keys.h"

namespace cellora {

namespace {

// The currency characters, used both to classify a code and to read its symbol; in optionsOf a
// later character that matches overwrites an earlier one.
const QString Symbols = QStringLiteral("$€£¥");

// Matches anywhere in the code, including inside quotes, which is where quotedSymbol puts the
// symbol.
bool hasSymbol(const QString& code) {
    return std::any_of(Symbols.begin(), Symbols.end(), [&](QChar c) { return code.contains(c); });
}

// The fractional part of a pattern: 3 gives ".000", while 0 or less gives nothing, so no point is
// written.
QString zeros(int decimals) {
    return decimals > 0 ? QStringLiteral(".") + QString(decimals, u'0') : QString();
}

// "None" drops the symbol entirely; any other symbol is wrapped in double quotes so that it is
// printed literally.
QString quotedSymbol(const QString& symbol) {
    return symbol == u"None" ? QString() : u'"' + symbol + u'"';
}

// The four negative-number forms of a positive section.
QString withNegative(const QString& n, int style) {
    // The style follows the order of negativeEntries; for example, "0.00" with style 3 gives
    // "0.00;[Red](0.00)". Style 0 or any value outside 1..3 leaves a single section.
    switch (style) {
        case 1:
            return n + QStringLiteral(";[Red]") + n;
        case 2:
            return n + QStringLiteral(";(") + n + u')';
        case 3:
            return n + QStringLiteral(";[Red](") + n + u')';
        default:
            return n;
    }
}

}  // namespace

// Listed in enum order, so a row of the category list equals int(category), which chooseCategory
// relies on when it selects a row.
const std::vector<NumberCategory>& numberCategories() {
    using C = NumberCategory;
    static const std::vector<NumberCategory> all = {
        C::General,    C::Number,   C::Currency,   C::Accounting, C::Date,  C::Time,
        C::Percentage, C::Fraction, C::Scientific, C::Text,       C::Custom};
    return all;
}

QString categoryName(NumberCategory category) {
    static const char* const names[] = {"General",    "Number", "Currency",   "Accounting",
                                        "Date",       "Time",   "Percentage", "Fraction",
                                        "Scientific", "Text",   "Custom"};
    // Indexed by the enum value, so this table must stay in the enum's order.
    return QString::fromLatin1(names[int(category)]);
}

NumberCategory formatCategory(const QString& code) {
    using C = NumberCategory;
    // Tests run top to bottom and the first hit wins; for example, an accounting code also holds a
    // symbol but is caught at the "_(" test before the Currency test.
    if (code.isEmpty() || code == u"General") return C::General;
    if (code == u"@") return C::Text;
    if (code.contains(QStringLiteral("E+0")) || code.contains(QStringLiteral("E-0")))
        return C::Scientific;
    if (code.contains(QStringLiteral("?/?"))) return C::Fraction;
    if (code.contains(QStringLiteral("_(")) && hasSymbol(code)) return C::Accounting;

    static const QRegularExpression quotedOrBracketed(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]"));
    // Quoted literals and bracketed parts such as [Red] or [h] are stripped, so their letters and
    // percent signs are ignored: "[h]:mm:ss" leaves ":mm:ss".
    const QString bare = QString(code).remove(quotedOrBracketed);
    // Tested on the full code rather than bare, because buildCode writes the symbol inside quotes.
    if (hasSymbol(code)) return C::Currency;
    if (bare.contains(u'%')) return C::Percentage;

    const auto ci = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression dateLetters(QStringLiteral("[ymd]"), ci);
    static const QRegularExpression dateRuns(QStringLiteral("[ymd]+"), ci);
    static const QRegularExpression timeLetters(QStringLiteral("[hs]"), ci);
    // 'm' may mean month or minute. When an h or s survives after the y/m/d runs are removed, the
    // code mixes the two, and the remainder decides: "m/d/yyyy h:mm" leaves "/d/yyyy", which still
    // holds a d, so it is Date; "h:mm:ss" leaves nothing, so it is Time.
    if (bare.contains(dateLetters)) {
        if (QString(bare).remove(dateRuns).contains(timeLetters)) {
            static const QRegularExpression timeParts(QStringLiteral("[hms: ]"), ci);
            QString rest = bare;
            rest.remove(QStringLiteral("AM/PM"), Qt::CaseInsensitive);
            rest.remove(timeParts);
            static const QRegularExpression yearOrDay(QStringLiteral("[yd]"), ci);
            return rest.contains(yearOrDay) ? C::Date : C::Time;
        }
        // No h or s outside the date runs, as in "d-mmm-yy" or "mmmm".
        return C::Date;
    }
    if (bare.contains(timeLetters)) return C::Time;
    static const QRegularExpression plainNumber(QStringLiteral("^[#,]*0(\\.0+)?$"));
    // Matched against the whole code: an optional run of '#' and ',', then a single 0 and optional
    // decimal zeros, as in "#,##0.00". Anything with a second section, such as "0.00;(0.00)",
    // falls to Custom.
    return plainNumber.match(code).hasMatch() ? C::Number : C::Custom;
}

NumberOptions optionsOf(const QString& code, NumberCategory category) {
    using C = NumberCategory;
    NumberOptions o;
    // Decimals are read only for these categories; for the others, and for a code without a point,
    // the default of 2 stays.
    const bool counted = category == C::Number || category == C::Currency ||
                         category == C::Accounting || category == C::Percentage ||
                         category == C::Scientific;
    const qsizetype point = code.indexOf(u'.');
    if (counted && point >= 0) {
        int n = 0;
        // Counts the zeros that directly follow the first point: "#,##0.000_)" gives 3 and "0.0#"
        // gives 1. The count is capped at 30.
        for (qsizetype i = point + 1; i < code.size() && code[i] == u'0'; ++i) ++n;
        o.decimals = std::min(n, 30);
    }
    // The separator is reported only when "#,##0" appears literally.
    o.separator = code.contains(QStringLiteral("#,##0"));
    // With no symbol in the code, the default "$" stays; the negative style is never read, so it
    // starts at 0.
    for (QChar c : Symbols) {
        if (code.contains(c)) o.symbol = c;
    }
    return o;
}

QString buildCode(NumberCategory category, const NumberOptions& o) {
    using C = NumberCategory;
    // Out-of-range decimals are clamped rather than rejected, so 45 writes 30 zeros.
    const int d = std::clamp(o.decimals, 0, 30);
    switch (category) {
        case C::General:
            return QStringLiteral("General");
        case C::Number: {
            // For example, separator on, 2 decimals and style 2 give "#,##0.00;(#,##0.00)".
            const QString base =
                (o.separator ? QStringLiteral("#,##0") : QStringLiteral("0")) + zeros(d);
            return withNegative(base, o.negative);
        }
        case C::Currency:
            // Currency always uses the separator pattern, whatever o.separator holds.
            return withNegative(quotedSymbol(o.symbol) + QStringLiteral("#,##0") + zeros(d),
                                o.negative);
        case C::Accounting: {
            // Builds four sections: positive, negative in parentheses, zero as a quoted dash, and
            // text. Zero shows max(1, d) question marks, so 0 decimals still get one. The negative
            // style is ignored here.
            const QString lead =
                QStringLiteral("_(") + quotedSymbol(o.symbol) + QStringLiteral("* ");
            const QString n = QStringLiteral("#,##0") + zeros(d);
            return lead + n + QStringLiteral("_);") + lead + u'(' + n + QStringLiteral(");") +
                   lead + QStringLiteral("\"-\"") + QString(std::max(1, d), u'?') +
                   QStringLiteral("_);_(@_)");
        }
        case C::Percentage:
            // For example, 1 decimal gives "0.0%".
            return QStringLiteral("0") + zeros(d) + u'%';
        case C::Scientific:
            // For example, 2 decimals give "0.00E+00", which formatCategory reads back as
            // Scientific through its "E+0".
            return QStringLiteral("0") + zeros(d) + QStringLiteral("E+00");
        case C::Text:
            return QStringLiteral("@");
        case C::Date:
        case C::Time:
        case C::Fraction:
        case C::Custom:
            break;
    }
    // The empty result tells rebuildCode to leave the working code unchanged.
    return {};
}

int parseDecimals(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 0;
    // The clamp happens before the conversion to int, so fractions truncate: "2.7" gives 2, "-5"
    // gives 0, and "abc" or "inf" give 0.
    return int(std::clamp(v, 0.0, 30.0));
}

QStringList dateCodes() {
    return {"m/d/yyyy",   "dddd, mmmm d, yyyy", "mmmm d, yyyy", "d-mmm-yy",      "d-mmm", "mmm-yy",
            "yyyy-mm-dd", "dd/mm/yyyy",         "mm/dd/yy",     "m/d/yyyy h:mm", "mmmm",  "dddd"};
}

QStringList timeCodes() {
    return {"h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss", "[h]:mm:ss", "mm:ss"};
}

QStringList fractionCodes() {
    return {"# ?/?", "# ?\?/?\?", "# ?\?\?/?\?\?", "?/?"};
}

// These labels run index for index with fractionCodes, and the Fraction page shows them instead of
// rendered samples.
QStringList fractionLabels() {
    return {"Up to one digit (1/4)", "Up to two digits (21/35)", "Up to three digits (312/943)",
            "As halves/quarters (1/4)"};
}

QStringList customCodes() {
    return {"General",    "0",
            "0.00",       "#,##0",
            "#,##0.00",   "0%",
            "0.00%",      "0.00E+00",
            "# ?/?",      "m/d/yyyy",
            "d-mmm-yy",   "h:mm AM/PM",
            "h:mm:ss",    "m/d/yyyy h:mm",
            CurrencyCode, "#,##0;[Red]-#,##0",
            "@"};
}

QStringList listedCodes(NumberCategory category) {
    switch (category) {
        case NumberCategory::Date:
            return dateCodes();
        case NumberCategory::Time:
            return timeCodes();
        case NumberCategory::Fraction:
            return fractionCodes();
        case NumberCategory::Custom:
            return customCodes();
        default:
            return {};
    }
}

// Indexed like NumberOptions::negative and the styles of withNegative.
QStringList negativeEntries() {
    return {"-1234.10", "-1234.10 (red)", "(1234.10)", "(1234.10) (red)"};
}

// "None" is the entry that quotedSymbol turns into no symbol at all.
QStringList symbolEntries() {
    return {"$", "€", "£", "¥", "None"};
}

}  // namespace cellora
