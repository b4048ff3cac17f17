#pragma once
// What the Format Cells dialog holds while it is open, and what OK does with it. The dialog
// starts from the active cell's style, collects the user's changes without touching the
// workbook, and on OK applies only what changed, to every selected range, in one undoable step.

#include <QString>
#include <bitset>
#include <optional>
#include <vector>

#include "core/address.h"
#include "core/style.h"
#include "core/value.h"

namespace cellora {

class App;

// The six border flags with one line style and colour for every side set.
struct BorderState {
    bool top = false, bottom = false, left = false, right = false;
    bool insideH = false, insideV = false;
    QString style = QStringLiteral("thin");
    QString color = QStringLiteral("#000000");
    bool changed = false;
};

struct FormatCellsState {
    StyleRecord original;  // the active cell's style as the dialog found it
    StyleRecord working;   // changed as the user edits
    std::bitset<StyleFieldCount> changes;
    Value sample;
    // What the Date and Time lists show each code with: the cell's number, or 45000.75.
    Value listSample;
    bool mergeable = false;  // a single selected range
    bool mergedAtStart = false;
    bool mergeTicked = false;
    BorderState borders;

    // The dialog's starting state for the controller's active cell and selection.
    static FormatCellsState forSelection(App& app);

    // Sets a field of the working style (or removes it with nothing) and records the change.
    template <typename T>
    void set(StyleField field, std::optional<T> StyleRecord::*member, std::optional<T> value) {
        working.*member = std::move(value);
        changes.set(std::size_t(field));
    }
    // The number format; "General" or empty removes it. `initial` marks the code the first
    // page sets on its own: a change only when the cell had a code and this one differs.
    void setCode(const QString& code, bool initial = false);
    QString code() const;
    bool changed(StyleField field) const { return changes.test(std::size_t(field)); }
    // The changes as one patch: each changed field set to its working value, or removed.
    StylePatch patch() const;
    // The merge action OK takes: nothing, "merge" or "unmerge".
    QString mergeAction() const;
    // The preview's text: the sample in the working code, fill markers as blanks, or
    // "AaBbCcYyZz" when that is empty.
    QString previewText() const;
};

// OK: applies the state to the selection (merge guard, the step "Format Cells" with the style
// patch, borders and merge, the wrapped rows' heights) and refreshes. False when the merge guard
// refused and nothing changed.
bool applyFormatCells(App& app, const FormatCellsState& state);

// The border records the state gives cell (r, c) of range `x`: top, bottom, left, right.
struct CellBorders {
    std::optional<BorderEdge> top, bottom, left, right;
};
CellBorders bordersAt(const BorderState& b, const Rect& x, int32_t r, int32_t c);

}  // namespace cellora
