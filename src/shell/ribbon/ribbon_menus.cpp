/*
 * Turns each RibbonMenu value into a list of RibbonMenuEntry values, and ribbonMenu is the single
 * switch that picks the list. Small builders each set the few fields one kind of entry uses. Most
 * menus are fixed lists. Sort & Filter, Orientation and Calculation Options tick the entry that
 * matches the App's current state, Use in Formula lists the workbook's defined names, Cell Styles
 * walks cellStyles(), and the function categories come from functionsOf, which keeps only the
 * names the FunctionRegistry can find.
 */
#include "shell/ribbon/ribbon_menus.h"

#include <QStringList>

#include "core/sheet.h"
#include "core/workbook.h"
#include "formula/registry.h"
#include "shell/app.h"
#include "shell/format_commands.h"
#include "shell/keys.h"

namespace cellora {

namespace {

using Entry = RibbonMenuEntry;

// Label and shortcut are read as UTF-8 because labels carry characters such as '…', '€' and '£';
// command and icon names are plain Latin-1. The argument defaults to an invalid QVariant, so
// entries built without one carry no argument.
Entry item(const char* label, const char* cmd, QVariant arg = {}, const char* icon = "",
           const char* shortcut = "") {
    Entry e;
    e.label = QString::fromUtf8(label);
    e.cmd = QString::fromLatin1(cmd);
    e.arg = std::move(arg);
    e.icon = QString::fromLatin1(icon);
    e.shortcut = QString::fromUtf8(shortcut);
    return e;
}

// Takes the entry by value and returns the copy with its tick set, so it can wrap an item() call
// inline, as the Filter, Orientation and calculation mode entries do.
Entry ticked(Entry e, bool on) {
    e.checked = on;
    return e;
}

// Only `sep` is set; label, command and heading stay default-constructed.
Entry separator() {
    Entry e;
    e.sep = true;
    return e;
}

// The text goes into `heading`, not `label`, so a heading row is told apart from an item by which
// field is filled.
Entry heading(const char* text) {
    Entry e;
    e.heading = QString::fromUtf8(text);
    return e;
}

// A submenu entry has a label and nested entries but no command of its own; only its children run
// commands.
Entry submenu(const char* label, std::vector<Entry> entries) {
    Entry e;
    e.label = QString::fromUtf8(label);
    e.submenu = std::move(entries);
    return e;
}

// A colour list as the scale and bar commands take it.
QStringList colors(std::initializer_list<const char*> hexes) {
    // Copies each hex string into a QStringList so a whole colour scale travels as one QVariant
    // argument; {"#63be7b", "#ffffff"} becomes a two-element list.
    QStringList out;
    for (const char* h : hexes) out << QString::fromLatin1(h);
    return out;
}

// Every row but the last runs "paste"; the first passes no argument, and the others pass a mode
// name that can differ from the label ("Formatting" passes "formats").
std::vector<Entry> pasteMenu() {
    return {item("Paste", "paste", {}, "paste"),     item("Values", "paste", "values"),
            item("Formulas", "paste", "formulas"),   item("Formatting", "paste", "formats"),
            item("Transpose", "paste", "transpose"), separator(),
            item("Paste Special…", "pasteSpecial")};
}

// Every row runs "borders" with the border kind as its argument and an icon named for that kind.
std::vector<Entry> bordersMenu() {
    return {item("Bottom Border", "borders", "bottom", "bdBottom"),
            item("Top Border", "borders", "top", "bdTop"),
            item("Left Border", "borders", "left", "bdLeft"),
            item("Right Border", "borders", "right", "bdRight"),
            separator(),
            item("No Border", "borders", "none", "bdNone"),
            item("All Borders", "borders", "all", "bdAll"),
            item("Outside Borders", "borders", "outside", "bdOutside"),
            item("Thick Outside Borders", "borders", "thickOutside", "bdThickOutside"),
            item("Inside Borders", "borders", "inside", "bdInside"),
            separator(),
            item("Bottom Double Border", "borders", "bottomDouble", "bdBottomDouble"),
            item("Thick Bottom Border", "borders", "thickBottom", "bdThickBottom"),
            item("Top and Bottom Border", "borders", "topBottom", "bdTopBottom"),
            item("Top and Thick Bottom Border", "borders", "topThickBottom", "bdTopThickBottom")};
}

// Each row passes the format code itself to "numFmt", except the last, which opens "formatCells"
// with "number". Currency and Accounting take the codes from CurrencyCode and AccountingCode;
// AccountingCode is UTF-16 and is converted with fromUtf16. The other codes are ones formatName
// maps back to these labels: "0.00%" gives "Percentage" and "# ?/?" gives "Fraction".
std::vector<Entry> numberFormatMenu() {
    return {item("General", "numFmt", "General"),
            item("Number", "numFmt", "0.00"),
            item("Currency", "numFmt", CurrencyCode),
            item("Accounting", "numFmt", QString::fromUtf16(AccountingCode)),
            item("Short Date", "numFmt", "m/d/yyyy"),
            item("Long Date", "numFmt", "dddd, mmmm d, yyyy"),
            item("Time", "numFmt", "h:mm:ss AM/PM"),
            item("Percentage", "numFmt", "0.00%"),
            item("Fraction", "numFmt", "# ?/?"),
            item("Scientific", "numFmt", "0.00E+00"),
            item("Text", "numFmt", "@"),
            separator(),
            item("More Number Formats…", "formatCells", "number")};
}

// The first row runs "currency" with AccountingCode, the same command and argument as the
// Accounting button's main part. The other currencies set locale-tagged codes directly through
// "numFmt".
std::vector<Entry> accountingMenu() {
    return {item("$ English (United States)", "currency", QString::fromUtf16(AccountingCode)),
            item("€ Euro (€ 123)", "numFmt", QStringLiteral("[$€-2] #,##0.00")),
            item("£ English (United Kingdom)", "numFmt", QStringLiteral("[$£-809]#,##0.00")),
            item("¥ Japanese (Japan)", "numFmt", QStringLiteral("[$¥-411]#,##0")),
            separator(),
            item("More Accounting Formats…", "formatCells", "number")};
}

// Rule rows run "cf" with a rule kind ("gt", "dup", "top" and so on), and New Rule uses "formula".
// A data bar passes one hex colour string. A colour scale passes a list of two or three colours,
// lowest value first as the labels read.
std::vector<Entry> condFormatMenu() {
    // Builds one colour scale row: its colours go through colors() so the "cfScale" argument is a
    // string list rather than a single string.
    const auto scale = [](const char* label, std::initializer_list<const char*> hexes) {
        return item(label, "cfScale", colors(hexes));
    };
    return {
        submenu(
            "Highlight Cells Rules",
            {item("Greater Than…", "cf", "gt"), item("Less Than…", "cf", "lt"),
             item("Between…", "cf", "between"), item("Equal To…", "cf", "eq"),
             item("Text that Contains…", "cf", "text"), item("Duplicate Values…", "cf", "dup")}),
        submenu("Top/Bottom Rules",
                {item("Top 10 Items…", "cf", "top"), item("Bottom 10 Items…", "cf", "bottom"),
                 item("Above Average…", "cf", "above"), item("Below Average…", "cf", "below")}),
        submenu("Data Bars", {item("Blue Data Bar", "cfBar", "#638ec6"),
                              item("Green Data Bar", "cfBar", "#63c384"),
                              item("Red Data Bar", "cfBar", "#ff555a"),
                              item("Orange Data Bar", "cfBar", "#ffb628")}),
        submenu("Color Scales",
                {scale("Green - Yellow - Red Color Scale", {"#63be7b", "#ffeb84", "#f8696b"}),
                 scale("Red - Yellow - Green Color Scale", {"#f8696b", "#ffeb84", "#63be7b"}),
                 scale("Green - White Color Scale", {"#63be7b", "#ffffff"}),
                 scale("White - Green Color Scale", {"#ffffff", "#63be7b"}),
                 scale("Blue - White - Red Color Scale", {"#5a8ac6", "#fcfcff", "#f8696b"}),
                 scale("Yellow - Red Color Scale", {"#ffeb84", "#f8696b"})}),
        separator(),
        item("New Rule…", "cf", "formula"),
        submenu("Clear Rules", {item("Clear Rules from Selected Cells", "cfClear", "selection"),
                                item("Clear Rules from Entire Sheet", "cfClear", "sheet")}),
        item("Manage Rules…", "cfManage"),
    };
}

// Keeps the order cellStyles() returns and adds a heading each time a style's group differs from
// the group of the style before it. A group therefore gets one heading only if its styles are
// listed together; a group that reappears after another group gets a second heading. Each row
// passes the style's name as the "cellStyle" argument.
std::vector<Entry> cellStylesMenu() {
    std::vector<Entry> out;
    QString group;
    for (const CellStyleEntry& style : cellStyles()) {
        if (group != QLatin1String(style.group)) {
            group = QLatin1String(style.group);
            out.push_back(heading(style.group));
        }
        out.push_back(item(style.name, "cellStyle", QString::fromLatin1(style.name)));
    }
    return out;
}

// Headings split the menu into sections. "moveSheet" takes a signed step: -1 moves the sheet left
// and 1 moves it right.
std::vector<Entry> formatMenu() {
    return {heading("Cell Size"),
            item("Row Height…", "rowHeight"),
            item("AutoFit Row Height", "autofitRows"),
            item("Column Width…", "colWidth"),
            item("AutoFit Column Width", "autofitCols"),
            heading("Visibility"),
            item("Hide Rows", "hideRows"),
            item("Hide Columns", "hideCols"),
            item("Unhide Rows", "unhideRows"),
            item("Unhide Columns", "unhideCols"),
            heading("Organize Sheets"),
            item("Rename Sheet", "renameSheet"),
            item("Move Sheet Left", "moveSheet", -1),
            item("Move Sheet Right", "moveSheet", 1),
            item("Duplicate Sheet", "dupSheet"),
            item("Tab Color…", "tabColor"),
            separator(),
            item("Format Cells…", "formatCells")};
}

// Label and argument are both the function name, and "insertFn" is the command. An empty category
// from functionsOf gives an empty menu.
std::vector<Entry> functionMenu(RibbonMenu category) {
    std::vector<Entry> out;
    for (const QString& name : functionsOf(category)) {
        Entry e;
        e.label = name;
        e.cmd = QStringLiteral("insertFn");
        e.arg = name;
        out.push_back(std::move(e));
    }
    return out;
}

// A defined name is inserted by the same "insertFn" command the function menus use, with the name
// converted from UTF-16 as its argument.
std::vector<Entry> namesMenu(const App& app) {
    std::vector<Entry> out;
    for (const NameRecord& n : app.wb().names()) {
        const QString name = QString::fromStdU16String(n.name);
        Entry e;
        e.label = name;
        e.cmd = QStringLiteral("insertFn");
        e.arg = name;
        out.push_back(std::move(e));
    }
    // With no names defined, the menu holds one disabled note with no command instead of being
    // empty.
    if (out.empty()) {
        Entry none;
        none.label = QStringLiteral("(no names defined)");
        none.disabled = true;
        out.push_back(std::move(none));
    }
    return out;
}

}  // namespace

// Each category has a fixed list in menu order, and a span is pointed at the chosen list. A name
// the FunctionRegistry cannot find is dropped while the others keep their order: if DATEDIF were
// not registered, Date & Time would show 16 of its 17 names. A menu value that is not a function
// category returns an empty list.
std::vector<QString> functionsOf(RibbonMenu category) {
    static const char* const logical[] = {"IF",  "IFS", "IFERROR", "IFNA", "AND",  "OR",
                                          "NOT", "XOR", "SWITCH",  "TRUE", "FALSE"};
    static const char* const text[] = {
        "CONCAT", "CONCATENATE", "TEXTJOIN", "LEFT",   "RIGHT",       "MID",
        "LEN",    "UPPER",       "LOWER",    "PROPER", "TRIM",        "CLEAN",
        "EXACT",  "REPT",        "CHAR",     "CODE",   "VALUE",       "FIND",
        "SEARCH", "SUBSTITUTE",  "REPLACE",  "TEXT",   "NUMBERVALUE", "T"};
    static const char* const dateTime[] = {"TODAY",   "NOW",       "DATE",      "TIME",   "YEAR",
                                           "MONTH",   "DAY",       "HOUR",      "MINUTE", "SECOND",
                                           "WEEKDAY", "DATEVALUE", "TIMEVALUE", "DAYS",   "EDATE",
                                           "EOMONTH", "DATEDIF"};
    static const char* const lookup[] = {"VLOOKUP", "HLOOKUP", "XLOOKUP", "LOOKUP",
                                         "INDEX",   "MATCH",   "XMATCH",  "CHOOSE",
                                         "ROW",     "COLUMN",  "ROWS",    "COLUMNS"};
    static const char* const math[] = {
        "SUM",   "SUMIF", "SUMIFS", "SUMPRODUCT",  "SUMSQ", "PRODUCT", "ABS",       "SIGN",
        "INT",   "TRUNC", "MOD",    "POWER",       "SQRT",  "EXP",     "LN",        "LOG",
        "LOG10", "PI",    "RAND",   "RANDBETWEEN", "ROUND", "ROUNDUP", "ROUNDDOWN", "CEILING",
        "FLOOR", "SIN",   "COS",    "TAN",         "ATAN",  "DEGREES", "RADIANS"};
    static const char* const statistical[] = {
        "AVERAGE", "AVERAGEIF",  "AVERAGEIFS", "MIN",      "MAX",    "MINIFS", "MAXIFS", "COUNT",
        "COUNTA",  "COUNTBLANK", "COUNTIF",    "COUNTIFS", "MEDIAN", "MODE",   "LARGE",  "SMALL",
        "RANK",    "STDEV",      "STDEV.S",    "STDEV.P",  "VAR",    "VAR.S",  "VAR.P"};
    // The arrays are function-local statics, so the span points at storage that lasts for the
    // whole program.
    std::span<const char* const> names;
    switch (category) {
        case RibbonMenu::Logical:
            names = logical;
            break;
        case RibbonMenu::Text:
            names = text;
            break;
        case RibbonMenu::DateTime:
            names = dateTime;
            break;
        case RibbonMenu::Lookup:
            names = lookup;
            break;
        case RibbonMenu::MathTrig:
            names = math;
            break;
        case RibbonMenu::Statistical:
            names = statistical;
            break;
        default:
            return {};
    }
    std::vector<QString> out;
    const FunctionRegistry& registry = FunctionRegistry::instance();
    for (const char* name : names) {
        const QString n = QString::fromLatin1(name);
        // The registry looks names up in UTF-16, and a negative result counts as not found.
        if (registry.find(n.toStdU16String()) >= 0) out.push_back(n);
    }
    return out;
}

// Builds a fresh vector on every call, so ticks and name lists reflect the App at the moment the
// menu opens. None gives no entries.
std::vector<RibbonMenuEntry> ribbonMenu(RibbonMenu menu, const App& app) {
    switch (menu) {
        case RibbonMenu::None:
            return {};
        case RibbonMenu::Paste:
            return pasteMenu();
        case RibbonMenu::Borders:
            return bordersMenu();
        // The arguments are center, across, merge and unmerge; "center" is also the main-part
        // argument of the Merge & Center split button.
        case RibbonMenu::Merge:
            return {item("Merge & Center", "merge", "center"),
                    item("Merge Across", "merge", "across"), item("Merge Cells", "merge", "merge"),
                    item("Unmerge Cells", "merge", "unmerge")};
        case RibbonMenu::NumberFormat:
            return numberFormatMenu();
        case RibbonMenu::Accounting:
            return accountingMenu();
        case RibbonMenu::CondFormat:
            return condFormatMenu();
        case RibbonMenu::CellStyles:
            return cellStylesMenu();
        case RibbonMenu::Insert:
            return {item("Insert Cells…", "insertDialog", {}, "insertCells"),
                    item("Insert Sheet Rows", "insertRows", {}, "rowsInsert"),
                    item("Insert Sheet Columns", "insertCols", {}, "colsInsert"),
                    item("Insert Sheet", "addSheet", {}, "sheetAdd")};
        case RibbonMenu::Delete:
            return {item("Delete Cells…", "deleteDialog", {}, "deleteCells"),
                    item("Delete Sheet Rows", "deleteRows"),
                    item("Delete Sheet Columns", "deleteCols"),
                    item("Delete Sheet", "deleteSheet")};
        case RibbonMenu::Format:
            return formatMenu();
        // Each row passes the function name to "autosum"; SUM is also the AutoSum split button's
        // main-part argument.
        case RibbonMenu::AutoSum:
            return {item("Sum", "autosum", "SUM"), item("Average", "autosum", "AVERAGE"),
                    item("Count Numbers", "autosum", "COUNT"), item("Max", "autosum", "MAX"),
                    item("Min", "autosum", "MIN")};
        // The shortcut strings are only shown beside the labels; Up and Left have none.
        case RibbonMenu::Fill:
            return {item("Down", "fill", "down", "", "Ctrl+D"),
                    item("Right", "fill", "right", "", "Ctrl+R"), item("Up", "fill", "up"),
                    item("Left", "fill", "left")};
        case RibbonMenu::Clear:
            return {item("Clear All", "clear", "all"), item("Clear Formats", "clear", "formats"),
                    item("Clear Contents", "clear", "contents")};
        // Filter is ticked while the active sheet has a filter set, the same test ribbonState uses
        // for the Filter buttons.
        case RibbonMenu::SortFilter:
            return {item("Sort A to Z", "sort", "asc"),
                    item("Sort Z to A", "sort", "desc"),
                    item("Custom Sort…", "sortDialog"),
                    separator(),
                    ticked(item("Filter", "filter", {}, "filter"), app.sheet().filter.has_value()),
                    item("Clear", "filterClear"),
                    item("Reapply", "filterReapply")};
        case RibbonMenu::FindSelect:
            return {item("Find…", "find", {}, "find", "Ctrl+F"),
                    item("Replace…", "replace", {}, "", "Ctrl+H"),
                    item("Go To…", "goto", {}, "", "Ctrl+G"), separator(),
                    item("Select All", "selectAll", {}, "", "Ctrl+A")};
        // Ticks the entry whose name equals app.orientation; any other value leaves both rows
        // unticked.
        case RibbonMenu::Orientation:
            return {
                ticked(item("Portrait", "orientation", "portrait"), app.orientation == u"portrait"),
                ticked(item("Landscape", "orientation", "landscape"),
                       app.orientation == u"landscape")};
        // The same five "autosum" commands as the AutoSum menu, labelled with the function names.
        case RibbonMenu::Functions:
            return {item("SUM", "autosum", "SUM"), item("AVERAGE", "autosum", "AVERAGE"),
                    item("COUNT", "autosum", "COUNT"), item("MAX", "autosum", "MAX"),
                    item("MIN", "autosum", "MIN")};
        case RibbonMenu::Logical:
        case RibbonMenu::Text:
        case RibbonMenu::DateTime:
        case RibbonMenu::Lookup:
        case RibbonMenu::MathTrig:
        case RibbonMenu::Statistical:
            return functionMenu(menu);
        case RibbonMenu::UseInFormula:
            return namesMenu(app);
        // The ticks come from the same autoCalc() flag, so exactly one of the two rows is ticked.
        case RibbonMenu::CalcOptions:
            return {ticked(item("Automatic", "calcMode", "auto"), app.wb().autoCalc()),
                    ticked(item("Manual", "calcMode", "manual"), !app.wb().autoCalc())};
        case RibbonMenu::Freeze:
            return {item("Freeze Panes", "freeze", "both"), item("Freeze Top Row", "freeze", "top"),
                    item("Freeze First Column", "freeze", "col"), separator(),
                    item("Unfreeze Panes", "freeze", "none")};
    }
    // Reached only for a value outside the enumerators the switch lists; every listed case returns
    // on its own.
    return {};
}

}  // namespace cellora
