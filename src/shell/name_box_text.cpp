/*
 * Formats ranges as absolute references and chooses what the name box shows. nameBoxText builds
 * the current sheet's reference with absRectText and compares it to each defined name's reference,
 * ignoring case and apostrophes. When no name matches, it falls back to the active cell's relative
 * address, such as B3.
 */
#include "shell/name_box_text.h"

#include "core/workbook.h"

namespace cellora {

namespace {

QString letters(int32_t c) {
    return QString::fromStdU16String(columnLetters(c));
}

// Without case and without any apostrophe, as sheet names may or may not be quoted.
QString comparable(QString text) {
    return text.remove(u'\'').toCaseFolded();
}

}  // namespace

QString absRectText(const Rect& r) {
    // A range covering every row and every column is neither case below and is written in the full
    // cell form.
    const bool wholeCols = r.r1 == 0 && r.r2 == MaxRows - 1;
    const bool wholeRows = r.c1 == 0 && r.c2 == MaxCols - 1;
    if (wholeCols && !wholeRows) return u'$' + letters(r.c1) + QStringLiteral(":$") + letters(r.c2);
    if (wholeRows && !wholeCols) {
        return u'$' + QString::number(r.r1 + 1) + QStringLiteral(":$") + QString::number(r.r2 + 1);
    }
    const QString first = u'$' + letters(r.c1) + u'$' + QString::number(r.r1 + 1);
    // Rows and columns are zero-based: r1 2 and c1 1 give $B$3.
    if (r.r1 == r.r2 && r.c1 == r.c2) return first;
    return first + QStringLiteral(":$") + letters(r.c2) + u'$' + QString::number(r.r2 + 1);
}

QString nameBoxText(const Workbook& wb, const Sheet& sheet, CellAddress active, const Rect& range) {
    const QString target =
        comparable(QString::fromStdU16String(sheet.name) + u'!' + absRectText(range));
    QString shown;
    for (const NameRecord& n : wb.names()) {
        // Since apostrophes are dropped on both sides, a name referring to 'My Sheet'!$A$1 matches
        // the sheet My Sheet.
        if (comparable(QString::fromStdU16String(n.refers)) == target)
            shown = QString::fromStdU16String(n.name);
    }
    if (!shown.isEmpty()) return shown;
    return letters(active.c) + QString::number(active.r + 1);
}

}  // namespace cellora
