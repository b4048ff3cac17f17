/*
 * Turns the text typed in the name box or the Go To dialog into a move or a new defined name.
 * goToText trims the text, splits off an optional sheet prefix with splitSheet and tries the rest
 * as a cell or range. Failing that, it tries the text as an existing defined name, whose reference
 * is split and parsed the same way. Failing that too, it defines the text as a new name for the
 * current selection in one transaction. An unmatched sheet, an unparsable reference or an invalid
 * name each end in the same refusal message.
 */
#include "shell/go_to.h"

#include "core/workbook.h"
#include "grid/grid.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/name_box_text.h"
#include "shell/widgets/dialog.h"

namespace cellora {

namespace {

void refuse(App& app) {
    showMessage(&app.window(), QStringLiteral("Cellora"),
                QStringLiteral("Reference is not valid."));
}

// A sheet name as written before "!": one pair of enclosing apostrophes off, doubled ones single.
QString unquoteSheet(QString name) {
    if (name.startsWith(u'\'')) name.remove(0, 1);
    if (name.endsWith(u'\'')) name.chop(1);
    return name.replace(QStringLiteral("''"), QStringLiteral("'"));
}

// Matching ignores case, so "sheet1" finds Sheet1; the first matching sheet in workbook order is
// returned.
Sheet* sheetNamed(const Workbook& wb, const QString& name) {
    const QString folded = name.toCaseFolded();
    for (Sheet* s : wb.sheets()) {
        if (QString::fromStdU16String(s->name).toCaseFolded() == folded) return s;
    }
    return nullptr;
}

struct Target {
    Sheet* sheet = nullptr;  // null: the sheet name did not match
    QString ref;
};

// Splits "Sheet!A1" at its last "!" (after the first character); without one, the active sheet.
Target splitSheet(App& app, const QString& text) {
    // The last "!" is used, so a "!" inside a quoted sheet name stays with the prefix. A bang at 0
    // (as in "!A1") or -1 falls back to the active sheet, with the whole text as the reference.
    const qsizetype bang = text.lastIndexOf(u'!');
    if (bang <= 0) return Target{&app.sheet(), text};
    return Target{sheetNamed(app.wb(), unquoteSheet(text.left(bang))), text.mid(bang + 1)};
}

void goTo(App& app, Sheet& sheet, const Rect& rect) {
    app.setActiveSheet(sheet);
    app.grid().selectRect(rect);
    app.grid().scrollIntoView(rect.r1, rect.c1);
}

// The sheet name as a reference writes it: bare when it reads as a plain name.
QString quotedSheet(const QString& name) {
    // Plain means it starts with a letter or underscore and holds only letters, digits,
    // underscores and dots. "Sheet1" stays bare, "My Sheet" becomes 'My Sheet' and "Bob's" becomes
    // 'Bob''s'.
    bool plain = !name.isEmpty() && (name[0].isLetter() || name[0] == u'_');
    for (QChar ch : name) plain = plain && (ch.isLetterOrNumber() || ch == u'_' || ch == u'.');
    if (plain) return name;
    return u'\'' + QString(name).replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'';
}

}  // namespace

void goToText(App& app, const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return;
    const Target target = splitSheet(app, text);
    // A sheet prefix that names no sheet is refused at once, without trying the text as a defined
    // name.
    if (!target.sheet) return refuse(app);
    if (const auto rect = parseRangeText(target.ref.toStdU16String())) {
        goTo(app, *target.sheet, *rect);
        return;
    }
    Workbook& wb = app.wb();
    const std::u16string name = text.toStdU16String();
    // The whole trimmed text, prefix included, is looked up as a name, with the active sheet
    // passed along.
    if (const NameRecord* record = wb.getName(name, &app.sheet())) {
        const Target there = splitSheet(app, QString::fromStdU16String(record->refers));
        const auto rect = parseRangeText(there.ref.toStdU16String());
        if (!there.sheet || !rect) return refuse(app);
        goTo(app, *there.sheet, *rect);
        return;
    }
    // This point is reached only when the text is neither a reference nor a known name. The text
    // then becomes a new name that refers to the selection, e.g. Sheet1!$B$2:$C$3.
    if (!isValidDefinedName(name)) return refuse(app);
    const QString refers = quotedSheet(QString::fromStdU16String(app.sheet().name)) + u'!' +
                           absRectText(app.selRect());
    // Setting the name, rebuilding dependencies and requesting a full recalculation all run inside
    // one "Define name" transaction. The refresh is scheduled after it.
    wb.transact(
        u"Define name",
        [&] {
            wb.setName(name, refers.toStdU16String());
            wb.rebuildDeps();
            wb.requestFullRecalc();
        },
        true);
    app.scheduleRefresh();
}

}  // namespace cellora
