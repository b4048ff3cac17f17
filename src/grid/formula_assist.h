#pragma once
// What the cell editor reads out of the text being typed, apart from any widget: the colours of
// its references, the function and name suggestions at the caret, the argument hint, the F4
// rewrite of a reference, and whether a reference may be pointed at the caret.
//
// Positions are UTF-16 code units into the whole edit text, the leading "=" included. Only a text
// that begins with "=" is a formula; everything here gives nothing for any other text.

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "core/address.h"

namespace cellora {

// A reference of the formula, where it is written and the colour it is shown in.
struct ColouredRef {
    qsizetype start = 0;
    qsizetype end = 0;  // exclusive
    QColor color;
    std::optional<std::u16string> sheet;  // absent when unqualified
    Rect rect;                            // normalised
};

// The references of a formula in order of appearance. A reference written again (in any case,
// with or without "$") takes the colour it had; a new one the next of eight, cycling.
std::vector<ColouredRef> colourReferences(const QString& text);
QColor referenceColor(int index);

struct Suggestion {
    QString label;
    QString insert;  // what replaces the fragment: a function's name and "(", or a name
    QString desc;
    bool fn = true;  // a function, else a defined name
};

struct Suggestions {
    std::vector<Suggestion> items;  // at most MaxSuggestions
    qsizetype fragStart = 0;        // where the word being completed begins
};

inline constexpr int MaxSuggestions = 12;

// The functions (shortest name first, then alphabetical) and then the defined names (in the
// workbook's order) that the word ending at the caret begins; nothing where no word is being
// completed (a reference, a sheet-qualified name, the middle of a word, a complete function
// already followed by "(").
std::optional<Suggestions> suggestionsAt(const QString& text, qsizetype caret,
                                         const QStringList& definedNames);

// The function whose argument list holds the caret, its arguments and the one being typed.
struct ArgumentHint {
    QString name;
    QStringList args;
    int bold = -1;  // index into args; -1 when none is bold
    // "SUM(number1, [number2], ...)".
    QString text() const;
};

std::optional<ArgumentHint> argumentHintAt(const QString& text, qsizetype caret);

// F4: the reference at the caret (inside or at either end) with each cell part cycled
// A1 → $A$1 → A$1 → $A1 → A1; the text and the caret at the end of the reference. Nothing when
// the caret touches no reference.
struct Rewrite {
    QString text;
    qsizetype caret = 0;
};
std::optional<Rewrite> toggleAbsolute(const QString& text, qsizetype caret);

// The span of the reference inserted by the last pointing step.
struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// Whether a reference may be inserted at the caret: after "=", an operator, "(", "," or ";"
// (spaces skipped), or at the end of the reference pointed last (which it then replaces).
bool canPointAt(const QString& text, qsizetype caret, std::optional<Span> pointSpan);

// The relative reference of a rectangle: "B3" for one cell, "B3:D5" for more.
QString pointedReference(const Rect& rect);

}  // namespace cellora
