#pragma once
// The Number tab's knowledge of format codes: which category a code belongs to, the options a
// code implies (decimals, separator, currency symbol), the codes each category's options build,
// and the lists of ready-made codes. Pure functions of text, so the dialog only shows them.
//
// Quirks kept on purpose: a code without a decimal point counts as two decimals, so a category
// rebuilt from its options may write a code other than the cell's (a cell in $#,##0 opens on
// Currency and writes two decimals); fraction, date and time codes are only ever chosen from
// their lists.

#include <QString>
#include <QStringList>
#include <vector>

namespace cellora {

enum class NumberCategory : uint8_t {
    General,
    Number,
    Currency,
    Accounting,
    Date,
    Time,
    Percentage,
    Fraction,
    Scientific,
    Text,
    Custom,
};

// The categories in list order, and their names.
const std::vector<NumberCategory>& numberCategories();
QString categoryName(NumberCategory category);

// The category of a code; an empty code is General.
NumberCategory formatCategory(const QString& code);

// The options as a category's page starts them, read off the working code.
struct NumberOptions {
    int decimals = 2;  // 0 to 30
    bool separator = false;
    QString symbol = QStringLiteral("$");  // "$", "€", "£", "¥" or "None"
    int negative = 0;                      // 0 to 3, in the order of the negative-number list
};
NumberOptions optionsOf(const QString& code, NumberCategory category);

// The code a category's options build; empty for the categories that choose from a list
// (Date, Time, Fraction, Custom). General gives "General".
QString buildCode(NumberCategory category, const NumberOptions& options);

// The decimals field: a typed value clamped to 0..30, a non-number as 0.
int parseDecimals(const QString& text);

// The ready-made codes of the Date, Time, Fraction and Custom pages.
QStringList dateCodes();
QStringList timeCodes();
QStringList fractionCodes();
QStringList fractionLabels();
QStringList customCodes();
// The codes listed for a list category (empty for the others).
QStringList listedCodes(NumberCategory category);

// The entries of the negative-number list and the symbols of the symbol list.
QStringList negativeEntries();
QStringList symbolEntries();

}  // namespace cellora
