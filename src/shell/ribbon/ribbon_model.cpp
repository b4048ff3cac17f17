/*
 * Declares the whole ribbon as a table of tabs, groups, blocks and controls, built once from
 * builder functions, and answers the ribbon's questions about it. Controls carry only keys (a
 * RibbonState, RibbonValue or RibbonMenu), never live values. ribbonState, ribbonValue and
 * activeFormatName resolve those keys against the App each time they are called. ribbonTabs holds
 * the table in a function-local static, so the control pointers that allControls, findControl and
 * searchableControls hand out stay valid for the life of the program. Search uses searchLabel and
 * tipOf, and the combo boxes take their lists from ribbonChoices.
 */
#include "shell/ribbon/ribbon_model.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/sheet.h"
#include "core/style.h"
#include "core/workbook.h"
#include "shell/app.h"
#include "shell/format_commands.h"
#include "shell/keys.h"
#include "shell/theme_studio/theme_studio.h"

namespace cellora {

namespace {

// ---- Builders ------------------------------------------------------------------------------
// Short hands for the table below, one per kind of control.

RibbonTip tip(const char* title, const char* text = "", const char* shortcut = "") {
    // All three parts are read as UTF-8; an omitted text or shortcut becomes an empty string.
    return {QString::fromUtf8(title), QString::fromUtf8(text), QString::fromUtf8(shortcut)};
}

// A tip whose title is the control's label.
RibbonTip same(const char* text, const char* shortcut = "") {
    // Leaves the title empty on purpose: control() fills it with the control's label, but only
    // when the tip has text.
    return tip("", text, shortcut);
}

// Every other control builder goes through this one, so the id, kind, size, label, icon and tip
// are set in one place.
RibbonControl control(const char* id, ControlKind kind, bool large, const char* label,
                      const char* icon, RibbonTip t) {
    RibbonControl c;
    c.id = QString::fromLatin1(id);
    c.kind = kind;
    c.large = large;
    c.label = QString::fromUtf8(label);
    c.icon = QString::fromLatin1(icon);
    // A tip with text but no title takes the control's label as its title, so `same("…")` on a
    // button labelled "Cut" gets the title "Cut". A tip with neither title nor text, such as a
    // check box's, stays empty, and tipOf falls back to the label later.
    if (t.title.isEmpty() && !t.text.isEmpty()) t.title = c.label;
    c.tip = std::move(t);
    return c;
}

// Differs from small() only in the `large` flag passed to control(). The optional argument is
// stored with the command and defaults to an invalid QVariant.
RibbonControl large(const char* id, const char* label, const char* icon, const char* cmd,
                    RibbonTip t, QVariant arg = {}) {
    RibbonControl c = control(id, ControlKind::Button, true, label, icon, std::move(t));
    c.cmd = QString::fromLatin1(cmd);
    c.arg = std::move(arg);
    return c;
}

RibbonControl small(const char* id, const char* label, const char* icon, const char* cmd,
                    RibbonTip t, QVariant arg = {}) {
    RibbonControl c = control(id, ControlKind::Button, false, label, icon, std::move(t));
    c.cmd = QString::fromLatin1(cmd);
    c.arg = std::move(arg);
    return c;
}

// A menu control sets no command; what it offers comes from the RibbonMenu value, which ribbonMenu
// expands when the menu opens.
RibbonControl menu(const char* id, bool isLarge, const char* label, const char* icon,
                   RibbonMenu which, RibbonTip t) {
    RibbonControl c = control(id, ControlKind::Menu, isLarge, label, icon, std::move(t));
    c.menu = which;
    return c;
}

// Turns an already built button into a split button. Its command and argument stay on the main
// part, and `which` becomes the menu behind the caret.
RibbonControl split(RibbonControl c, RibbonMenu which) {
    c.kind = ControlKind::Split;
    c.menu = which;
    return c;
}

// Check boxes get no icon and an empty tip. `state` decides whether they show checked, through
// ribbonState.
RibbonControl check(const char* id, const char* label, const char* cmd, RibbonState state) {
    RibbonControl c = control(id, ControlKind::Check, false, label, "", {});
    c.cmd = QString::fromLatin1(cmd);
    c.on = state;
    return c;
}

// A combo box has no label or icon. `value` selects both the text shown (ribbonValue) and the list
// offered (ribbonChoices), and `width` is the field's width in logical pixels.
RibbonControl combo(const char* id, RibbonValue value, int width, const char* cmd, RibbonTip t) {
    RibbonControl c = control(id, ControlKind::Combo, false, "", "", std::move(t));
    c.value = value;
    c.width = width;
    c.cmd = QString::fromLatin1(cmd);
    return c;
}

// Sets a command but no menu; `kind` alone marks the control as a colour split.
RibbonControl colorSplit(const char* id, const char* label, const char* icon, const char* cmd,
                         RibbonTip t) {
    RibbonControl c = control(id, ControlKind::ColorSplit, false, label, icon, std::move(t));
    c.cmd = QString::fromLatin1(cmd);
    return c;
}

// Ties a control to the state that decides whether it shows pressed.
RibbonControl on(RibbonControl c, RibbonState state) {
    c.on = state;
    return c;
}

RibbonControl leftAligned(RibbonControl c) {
    c.left = true;
    return c;
}

// One line holding one control, not stacked: the shape of a single large button.
RibbonBlock one(RibbonControl c) {
    return RibbonBlock{{{std::move(c)}}, false};
}

// Puts each control on its own line and marks the block stacked, as for the Cut, Copy and Format
// Painter column.
RibbonBlock column(std::vector<RibbonControl> controls) {
    RibbonBlock block;
    block.stacked = true;
    for (RibbonControl& c : controls) block.lines.push_back({std::move(c)});
    return block;
}

// Keeps the lines as given and does not mark them stacked; the Font group uses two such rows.
RibbonBlock rows(std::vector<std::vector<RibbonControl>> lines) {
    return RibbonBlock{std::move(lines), false};
}

// The label is read as UTF-8 and the launcher name as Latin-1; groups built without a launcher get
// the default.
RibbonGroup group(const char* label, std::vector<RibbonBlock> blocks, const char* launcher = "") {
    return RibbonGroup{QString::fromUtf8(label), QString::fromLatin1(launcher), std::move(blocks)};
}

// ---- The tabs ------------------------------------------------------------------------------

RibbonTab homeTab() {
    using S = RibbonState;
    using M = RibbonMenu;
    // Ids take the form "home.*". findControl returns the first control with a given id, so every
    // id in the table has to be unique across all tabs.
    RibbonTab tab{QStringLiteral("home"), QStringLiteral("Home"), {}};
    tab.groups.push_back(group(
        "Clipboard",
        {one(split(large("home.paste", "Paste", "paste", "paste",
                         same("Add content from the Clipboard to your document.", "Ctrl+V")),
                   M::Paste)),
         column(
             {leftAligned(
                  small("home.cut", "Cut", "cut", "cut",
                        same("Remove the selection and put it on the Clipboard.", "Ctrl+X"))),
              leftAligned(small("home.copy", "Copy", "copy", "copy",
                                same("Put a copy of the selection on the Clipboard.", "Ctrl+C"))),
              leftAligned(on(small("home.painter", "Format Painter", "painter", "painter",
                                   same("Copy the look of one place and apply it to another. "
                                        "Double-click to apply to several places.")),
                             S::Painter))})}));
    // The font field is 104 pixels wide and the size field 34. The size buttons show only icons,
    // so their tips carry explicit titles, and search leaves them out.
    tab.groups.push_back(group(
        "Font",
        {rows({{combo("home.font", RibbonValue::Font, 104, "font",
                      tip("Font", "Pick a new font for your text.")),
                combo("home.size", RibbonValue::Size, 34, "size",
                      tip("Font Size", "Change the size of your text.")),
                small("home.sizeInc", "", "plus", "sizeInc",
                      tip("Increase Font Size", "Make your text a bit bigger.", "Ctrl+Shift+>")),
                small("home.sizeDec", "", "minimize", "sizeDec",
                      tip("Decrease Font Size", "Make your text a bit smaller.", "Ctrl+Shift+<"))},
               {on(small("home.bold", "", "bold", "bold",
                         tip("Bold", "Make your text bold.", "Ctrl+B")),
                   S::Bold),
                on(small("home.italic", "", "italic", "italic",
                         tip("Italic", "Italicize your text.", "Ctrl+I")),
                   S::Italic),
                on(small("home.underline", "", "underline", "underline",
                         tip("Underline", "Underline your text.", "Ctrl+U")),
                   S::Underline),
                on(small("home.strike", "", "strike", "strike",
                         tip("Strikethrough", "Cross something out by drawing a line through it.",
                             "Ctrl+5")),
                   S::Strike),
                menu("home.borders", false, "", "borders", M::Borders,
                     tip("Borders", "Apply borders to the selected cells.")),
                colorSplit("home.fillColor", "Fill Color", "fill", "fillColor",
                           tip("Fill Color",
                               "Color the background of the selected cells to make them stand "
                               "out.")),
                colorSplit("home.fontColor", "Font Color", "fontcolor", "fontColor",
                           tip("Font Color", "Change the text color."))}})},
        "font"));
    // Vertical buttons pass "top", "middle" or "bottom" to "valign", and horizontal ones pass
    // "left", "center" or "right" to "halign"; "indent" takes a signed step of -1 or 1.
    tab.groups.push_back(group(
        "Alignment",
        {rows({{on(small("home.top", "", "alignTop", "valign",
                         tip("Top Align", "Align text to the top of the cell."), "top"),
                   S::Top),
                on(small("home.middle", "", "alignMiddle", "valign",
                         tip("Middle Align",
                             "Align text so that it is centered between the top and bottom of "
                             "the cell."),
                         "middle"),
                   S::Middle),
                on(small("home.bottom", "", "alignBottom", "valign",
                         tip("Bottom Align", "Align text to the bottom of the cell."), "bottom"),
                   S::Bottom),
                on(small("home.wrap", "Wrap Text", "wrap", "wrap",
                         same("Wrap extra-long text into multiple lines so you can see all of "
                              "it.")),
                   S::Wrap)},
               {on(small("home.left", "", "alignLeft", "halign",
                         tip("Align Left", "Align text to the left."), "left"),
                   S::Left),
                on(small("home.center", "", "alignCenter", "halign",
                         tip("Center", "Center your text."), "center"),
                   S::Center),
                on(small("home.right", "", "alignRight", "halign",
                         tip("Align Right", "Align text to the right."), "right"),
                   S::Right),
                small("home.indentDec", "", "indentDec", "indent",
                      tip("Decrease Indent", "Move your content closer to the cell border."), -1),
                small("home.indentInc", "", "indentInc", "indent",
                      tip("Increase Indent", "Move your content farther from the cell border."), 1),
                split(small("home.merge", "Merge & Center", "merge", "merge",
                            same("Join the selected cells into one larger cell and center the "
                                 "contents."),
                            "center"),
                      M::Merge)}})},
        "alignment"));
    // No builder makes a NumberFormat control, so it is built with control() directly. It gets a
    // menu but no command.
    RibbonControl number = control(
        "home.numberFormat", ControlKind::NumberFormat, false, "", "",
        tip("Number Format",
            "Choose the format for the value in the cell, such as percentage, currency, date or "
            "time."));
    number.menu = M::NumberFormat;
    // The Accounting split button's main part passes AccountingCode to "currency", the same call
    // as the first row of its Accounting menu.
    tab.groups.push_back(
        group("Number",
              {rows({{number},
                     {split(small("home.currency", "", "currency", "currency",
                                  tip("Accounting Number Format",
                                      "Choose an alternate currency format for the selected cell."),
                                  QString::fromUtf16(AccountingCode)),
                            M::Accounting),
                      small("home.percent", "", "percent", "percent",
                            tip("Percent Style", "Display the value of the cell as a percentage.",
                                "Ctrl+Shift+%")),
                      small("home.comma", "", "comma", "comma",
                            tip("Comma Style",
                                "Display the value of the cell with a thousands separator.")),
                      small("home.decInc", "", "decInc", "decInc",
                            tip("Increase Decimal",
                                "Show more precise values by showing more decimal places.")),
                      small("home.decDec", "", "decDec", "decDec",
                            tip("Decrease Decimal",
                                "Show less precise values by showing fewer decimal places."))}})},
              "number"));
    // Both Styles controls are large menu buttons whose rows are built when they open.
    tab.groups.push_back(group(
        "Styles",
        {one(menu("home.condFormat", true, "Conditional Formatting", "condfmt", M::CondFormat,
                  same("Highlight interesting cells, emphasize unusual values and visualize data "
                       "using data bars and color scales."))),
         one(menu("home.cellStyles", true, "Cell Styles", "styles", M::CellStyles,
                  same("Quickly format a cell by choosing from pre-defined styles.")))}));
    tab.groups.push_back(
        group("Cells", {one(menu("home.insert", true, "Insert", "insertCells", M::Insert,
                                 same("Insert cells, rows, columns or sheets."))),
                        one(menu("home.delete", true, "Delete", "deleteCells", M::Delete,
                                 same("Delete cells, rows, columns or sheets."))),
                        one(menu("home.format", true, "Format", "formatCells", M::Format,
                                 same("Change the row height or column width, organize sheets or "
                                      "protect/hide cells.")))}));
    // AutoSum is a split button: its main part runs "autosum" with "SUM", and its caret opens the
    // AutoSum menu of other functions.
    tab.groups.push_back(group(
        "Editing",
        {column({leftAligned(split(small("home.autosum", "AutoSum", "autosum", "autosum",
                                         same("Automatically add a quick calculation to your "
                                              "worksheet, such as the sum or average.",
                                              "Alt+="),
                                         "SUM"),
                                   M::AutoSum)),
                 leftAligned(menu("home.fill", false, "Fill", "fillDown", M::Fill,
                                  same("Continue a pattern into one or more adjacent cells."))),
                 leftAligned(menu("home.clear", false, "Clear", "eraser", M::Clear,
                                  same("Delete everything in the cell, or remove just the "
                                       "formatting, contents or comments.")))}),
         one(menu("home.sortFilter", true, "Sort & Filter", "sort", M::SortFilter,
                  same("Organize your data so it is easier to analyze."))),
         one(menu("home.findSelect", true, "Find & Select", "find", M::FindSelect,
                  same("Find and select specific text, formatting, or type of information within "
                       "the workbook.")))}));
    return tab;
}

RibbonTab insertTab() {
    RibbonTab tab{QStringLiteral("insert"), QStringLiteral("Insert"), {}};
    // The Insert tab holds only large buttons, each running a single command.
    tab.groups.push_back(
        group("Sheets", {one(large("insert.addSheet", "New Sheet", "sheetAdd", "addSheet",
                                   same("Add a new worksheet to this workbook.", "Shift+F11"))),
                         one(large("insert.dupSheet", "Duplicate Sheet", "newDoc", "dupSheet",
                                   same("Make a copy of the current worksheet.")))}));
    tab.groups.push_back(group(
        "Rows & Columns",
        {one(large("insert.rows", "Insert Rows", "rowsInsert", "insertRows",
                   tip("Insert Sheet Rows", "Insert rows above the selection."))),
         one(large("insert.cols", "Insert Columns", "colsInsert", "insertCols",
                   tip("Insert Sheet Columns", "Insert columns to the left of the selection."))),
         one(large("insert.cells", "Insert Cells", "insertCells", "insertDialog",
                   same("Insert cells and shift existing ones right or down.", "Ctrl+Shift++")))}));
    // Shares RibbonState::Filter with data.filter, so both buttons show pressed together.
    tab.groups.push_back(group(
        "Filters",
        {one(on(large("insert.filter", "Filter", "filter", "filter",
                      same("Turn on filtering so you can narrow down your data.", "Ctrl+Shift+L")),
                RibbonState::Filter))}));
    tab.groups.push_back(group(
        "Date & Time",
        {one(large("insert.date", "Insert Date", "calc", "insertDate",
                   same("Insert today's date into the selected cell.", "Ctrl+;"))),
         one(large("insert.time", "Insert Time", "calc", "insertTime",
                   same("Insert the current time into the selected cell.", "Ctrl+Shift+:")))}));
    return tab;
}

RibbonTab layoutTab() {
    RibbonTab tab{QStringLiteral("layout"), QStringLiteral("Page Layout"), {}};
    // Both buttons run "theme"; the argument false picks light and true picks dark, and
    // RibbonState::Light and RibbonState::Dark are complements, so exactly one shows pressed.
    tab.groups.push_back(
        group("Themes", {one(on(large("layout.light", "Light", "sun", "theme",
                                      tip("Light Theme", "Use the light color scheme."), false),
                                RibbonState::Light)),
                         one(on(large("layout.dark", "Dark", "moon", "theme",
                                      tip("Dark Theme", "Use the dark color scheme."), true),
                                RibbonState::Dark))}));
    tab.groups.push_back(
        group("Page Setup",
              {one(menu("layout.orientation", true, "Orientation", "print", RibbonMenu::Orientation,
                        same("Switch between portrait and landscape layouts.")))}));
    // These check boxes share Gridlines and Headings state with the ones on the View tab, so
    // toggling one pair updates the other.
    tab.groups.push_back(group(
        "Sheet Options",
        {column({check("layout.gridlines", "View Gridlines", "gridlines", RibbonState::Gridlines),
                 check("layout.headings", "View Headings", "headings", RibbonState::Headings),
                 check("layout.printGridlines", "Print Gridlines", "printGridlines",
                       RibbonState::PrintGridlines)})}));
    // A single large button running "print".
    tab.groups.push_back(group(
        "Print", {one(large("layout.print", "Print / PDF", "pdf", "print",
                            tip("Print",
                                "Print the active sheet, or choose \"Print to File (PDF)\" to "
                                "save it as a PDF.",
                                "Ctrl+P")))}));
    return tab;
}

// Replaces the empty tip that menu() was given with one built from the label, so "Math & Trig"
// gets the title "Math & Trig" and the text "Browse Math & Trig functions.". The result is
// left-aligned for the category columns.
RibbonControl category(const char* id, const char* label, RibbonMenu which) {
    const QString name = QString::fromUtf8(label);
    RibbonControl c = menu(id, false, label, "fx", which, {});
    c.tip = {name, QStringLiteral("Browse %1 functions.").arg(name), QString()};
    return leftAligned(c);
}

RibbonTab formulasTab() {
    using M = RibbonMenu;
    RibbonTab tab{QStringLiteral("formulas"), QStringLiteral("Formulas"), {}};
    // The six category menus sit in two stacked columns of three, and their rows come from
    // functionsOf when each menu opens.
    tab.groups.push_back(group(
        "Function Library",
        {one(large("formulas.insertFunction", "Insert Function", "fx", "insertFunction",
                   same("Edit the current cell by choosing functions and editing the arguments.",
                        "Shift+F3"))),
         one(menu("formulas.autosum", true, "AutoSum", "autosum", M::Functions,
                  same("Automatically add a quick calculation to your worksheet.", "Alt+="))),
         column({category("formulas.logical", "Logical", M::Logical),
                 category("formulas.text", "Text", M::Text),
                 category("formulas.dateTime", "Date & Time", M::DateTime)}),
         column({category("formulas.lookup", "Lookup & Reference", M::Lookup),
                 category("formulas.mathTrig", "Math & Trig", M::MathTrig),
                 category("formulas.statistical", "Statistical", M::Statistical)})}));
    // Use in Formula is a small menu button whose rows are the workbook's defined names, built by
    // namesMenu.
    tab.groups.push_back(group(
        "Defined Names",
        {one(large(
             "formulas.nameManager", "Name Manager", "names", "nameManager",
             same("Create, edit, delete and find all the names used in the workbook.", "Ctrl+F3"))),
         column({leftAligned(small("formulas.defineName", "Define Name", "defineName", "defineName",
                                   same("Give a name to the selected cells."))),
                 leftAligned(menu("formulas.useInFormula", false, "Use in Formula", "fx",
                                  M::UseInFormula,
                                  same("Choose a name used in this workbook and insert it into "
                                       "the current formula.")))})}));
    // Pressed while app.showFormulas is set.
    tab.groups.push_back(
        group("Formula Auditing",
              {one(on(large("formulas.showFormulas", "Show Formulas", "fx", "showFormulas",
                            same("Display the formula in each cell instead of the resulting value.",
                                 "Ctrl+`")),
                      RibbonState::ShowFormulas))}));
    // Options opens the CalcOptions menu, where the current mode is ticked.
    tab.groups.push_back(
        group("Calculation",
              {one(large("formulas.calcNow", "Calculate Now", "calc", "calcNow",
                         same("Calculate the entire workbook now.", "F9"))),
               one(menu("formulas.calcOptions", true, "Options", "calc", M::CalcOptions,
                        tip("Calculation Options", "Specify when formulas are calculated.")))}));
    return tab;
}

RibbonTab dataTab() {
    // The two small sort buttons pass "asc" and "desc" to "sort", the same arguments as the first
    // two rows of the Sort & Filter menu.
    RibbonTab tab{QStringLiteral("data"), QStringLiteral("Data"), {}};
    tab.groups.push_back(group(
        "Sort & Filter",
        {column({leftAligned(small("data.sortAsc", "Sort A to Z", "sort", "sort",
                                   same("Sort the selection from lowest to highest."), "asc")),
                 leftAligned(small("data.sortDesc", "Sort Z to A", "sort", "sort",
                                   same("Sort the selection from highest to lowest."), "desc"))}),
         one(large("data.sort", "Sort", "sort", "sortDialog",
                   same("Open the Sort dialog box to sort by several columns at once."))),
         one(on(large("data.filter", "Filter", "filter", "filter",
                      same("Turn on filtering for the selected cells.", "Ctrl+Shift+L")),
                RibbonState::Filter)),
         column({leftAligned(small("data.filterClear", "Clear", "eraser", "filterClear",
                                   same("Clear the filter and sort state for the current data "
                                        "range."))),
                 leftAligned(small("data.filterReapply", "Reapply", "redo", "filterReapply",
                                   same("Reapply the filter in the current range.")))})}));
    // From CSV runs the general "open" command; To CSV runs "exportCsv".
    tab.groups.push_back(group(
        "Data Tools", {one(large("data.fromCsv", "From CSV", "open", "open",
                                 same("Open a comma-separated values file."))),
                       one(large("data.toCsv", "To CSV", "exportIcon", "exportCsv",
                                 tip("Save as CSV", "Save the active sheet as a CSV file.")))}));
    return tab;
}

RibbonTab reviewTab() {
    // Both buttons are large, with labels, so search offers them.
    RibbonTab tab{QStringLiteral("review"), QStringLiteral("Review"), {}};
    tab.groups.push_back(
        group("Workbook", {one(large("review.stats", "Workbook Statistics", "stats", "stats",
                                     same("Show the number of sheets, cells and formulas in this "
                                          "workbook.")))}));
    tab.groups.push_back(group("Help", {one(large("review.about", "About Cellora", "info", "about",
                                                  same("Version and license information.")))}));
    return tab;
}

RibbonTab viewTab() {
    using S = RibbonState;
    // The Normal button has an empty command and RibbonState::Always, which ribbonState answers
    // with true.
    RibbonTab tab{QStringLiteral("view"), QStringLiteral("View"), {}};
    // Normal is the only view there is: it shows pressed and does nothing.
    tab.groups.push_back(group(
        "Workbook Views",
        {one(on(large("view.normal", "Normal", "gridlines", "", same("Normal worksheet view.")),
                S::Always))}));
    // Each check box reads its own App flag through ribbonState.
    tab.groups.push_back(
        group("Show", {column({check("view.formulaBar", "Formula Bar", "formulaBar", S::FormulaBar),
                               check("view.gridlines", "Gridlines", "gridlines", S::Gridlines),
                               check("view.headings", "Headings", "headings", S::Headings)})}));
    // The 100% button passes the number 100 as the "zoom" argument; the other two open a dialog or
    // fit the selection.
    tab.groups.push_back(group(
        "Zoom",
        {one(large("view.zoomDialog", "Zoom", "zoom", "zoomDialog",
                   same("Open the Zoom dialog box to specify the zoom level."))),
         one(large("view.zoom100", "100%", "zoom", "zoom",
                   tip("Zoom to 100%", "Zoom the worksheet to 100% of the normal size."), 100)),
         one(large("view.zoomSelection", "Zoom to Selection", "zoom", "zoomSelection",
                   same("Zoom the worksheet so that the selected range fills the window.")))}));
    // Freeze Panes opens a menu of freeze modes, with "none" to unfreeze.
    tab.groups.push_back(group(
        "Window", {one(menu("view.freeze", true, "Freeze Panes", "freeze", RibbonMenu::Freeze,
                            same("Keep rows and columns visible while the rest of the worksheet "
                                 "scrolls.")))}));
    // Dark Mode runs "theme" with no argument, unlike the Light and Dark buttons on the Page
    // Layout tab, and shows pressed through the same Dark state.
    tab.groups.push_back(group(
        "Theme", {one(on(large("view.appearance", "Appearance", "palette", "appearance",
                               same("Change themes, colors, textures and animated backgrounds.")),
                         S::Appearance)),
                  one(on(large("view.darkMode", "Dark Mode", "moon", "theme",
                               same("Switch between the light and dark color schemes.")),
                         S::Dark))}));
    return tab;
}

// Icon-only buttons are left out because they have no label for search to match.
bool isLabelledButton(const RibbonControl& c) {
    return !c.label.isEmpty() && (c.kind == ControlKind::Button || c.kind == ControlKind::Split ||
                                  c.kind == ControlKind::Menu);
}

// A style with no number format reports the code "General".
QString activeCode(const App& app) {
    const StyleRecord& style = app.activeStyle();
    return style.fmt ? QString::fromStdU16String(*style.fmt) : QStringLiteral("General");
}

}  // namespace

// Built on the first call and held until the program ends; C++ guarantees this static
// initialisation runs once even when several threads call at the same time. Tabs appear in the
// order listed.
const std::vector<RibbonTab>& ribbonTabs() {
    static const std::vector<RibbonTab> tabs = {homeTab(), insertTab(), layoutTab(), formulasTab(),
                                                dataTab(), reviewTab(), viewTab()};
    return tabs;
}

// Flattens tabs, groups, blocks, lines and controls in table order into pointers into the static
// table. The vector itself is rebuilt on every call.
std::vector<const RibbonControl*> allControls() {
    std::vector<const RibbonControl*> out;
    for (const RibbonTab& tab : ribbonTabs()) {
        for (const RibbonGroup& g : tab.groups) {
            for (const RibbonBlock& block : g.blocks) {
                for (const auto& line : block.lines) {
                    for (const RibbonControl& c : line) out.push_back(&c);
                }
            }
        }
    }
    return out;
}

// A linear scan over allControls that returns the first match; an unknown id gives nullptr.
const RibbonControl* findControl(const QString& id) {
    for (const RibbonControl* c : allControls()) {
        if (c->id == id) return c;
    }
    return nullptr;
}

// Keeps labelled buttons, menus and split buttons, check boxes and colour splits. Combo boxes, the
// number format box and icon-only buttons are never offered.
std::vector<const RibbonControl*> searchableControls() {
    std::vector<const RibbonControl*> out;
    for (const RibbonControl* c : allControls()) {
        if (isLabelledButton(*c) || c->kind == ControlKind::Check ||
            c->kind == ControlKind::ColorSplit)
            out.push_back(c);
    }
    return out;
}

// Drops a single trailing '…', so a label ending in an ellipsis is matched and shown without it.
QString searchLabel(const RibbonControl& control) {
    QString label = control.label;
    if (label.endsWith(u'…')) label.chop(1);
    return label;
}

// Controls with no tip title, such as check boxes, get a tip made of the label alone, with no text
// or shortcut.
RibbonTip tipOf(const RibbonControl& control) {
    if (!control.tip.title.isEmpty()) return control.tip;
    return {searchLabel(control), QString(), QString()};
}

// Maps a number format code to the category name shown in the Number group's box, and the order of
// the tests matters. Exact codes come first; then a '$' with "_(" means Accounting, any other '$'
// Currency, and any '%' Percentage; then date and time letters; then an exponent. Anything left is
// Custom. For example, "[$€-2] #,##0.00" has a '$' but no "_(", so it reads as Currency, and
// "0.0%" is not matched exactly but still reads as Percentage.
QString formatName(const QString& code) {
    static const QStringList numbers = {"0.00", "0", "#,##0.00", "#,##0"};
    if (code.isEmpty() || code == u"General") return QStringLiteral("General");
    if (numbers.contains(code)) return QStringLiteral("Number");
    if (code == u"@") return QStringLiteral("Text");
    if (code == u"m/d/yyyy") return QStringLiteral("Date");
    if (code == u"0%" || code == u"0.00%") return QStringLiteral("Percentage");
    if (code == u"0.00E+00") return QStringLiteral("Scientific");
    if (code == u"# ?/?") return QStringLiteral("Fraction");
    if (code == u"h:mm:ss AM/PM") return QStringLiteral("Time");
    if (code.contains(u'$') && code.contains(QStringLiteral("_("))) {
        return QStringLiteral("Accounting");
    }
    if (code.contains(u'$')) return QStringLiteral("Currency");
    if (code.contains(u'%')) return QStringLiteral("Percentage");
    // Quoted text and bracketed parts ([Red], [$€-2], [h]) say nothing of dates.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]"));
    // Works on a copy with quoted and bracketed parts removed: "[Red]0.00" becomes "0.00", so the
    // 'd' in "Red" is not taken for a day. That code then finds no letters and no exponent and
    // ends as Custom.
    const QString bare = QString(code).remove(quoted);
    static const QRegularExpression dateLetter(QStringLiteral("[ymd]"),
                                               QRegularExpression::CaseInsensitiveOption);
    // A code with both time letters and lowercase date letters counts as Custom: "m/d/yyyy h:mm"
    // keeps 'm', 'd' and 'h'. Otherwise a lowercase 'h' or 's' gives Time, and anything else gives
    // Date, as for "d-mmm-yy".
    if (bare.contains(dateLetter)) {
        static const QRegularExpression timeLetter(QStringLiteral("[hs]"),
                                                   QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression lowerDate(QStringLiteral("[ymd]"));
        if (bare.contains(timeLetter) && bare.contains(lowerDate)) return QStringLiteral("Custom");
        if (bare.contains(u'h') || bare.contains(u's')) return QStringLiteral("Time");
        return QStringLiteral("Date");
    }
    // Reached only when no date letter remains, so "0.0E+0" gives Scientific; the 'E' is not among
    // the date letters.
    if (code.contains(QStringLiteral("E+")) || code.contains(QStringLiteral("E-")))
        return QStringLiteral("Scientific");
    return QStringLiteral("Custom");
}

// Answers whether a control tied to `state` shows pressed or checked. The style lambda fetches the
// active style only in the cases that need it, and `h` compares the horizontal alignment with one
// value, so an unset alignment lights none of Left, Center and Right. Bottom counts as on whenever
// no vertical alignment is set.
bool ribbonState(RibbonState state, const App& app) {
    const auto style = [&app]() -> const StyleRecord& { return app.activeStyle(); };
    const auto h = [&](const char16_t* how) { return style().h == std::u16string(how); };
    switch (state) {
        case RibbonState::None:
            return false;
        case RibbonState::Always:
            return true;
        case RibbonState::Painter:
            return app.painter.has_value();
        case RibbonState::Bold:
            return style().bold.value_or(false);
        case RibbonState::Italic:
            return style().italic.value_or(false);
        case RibbonState::Underline:
            return style().underline.value_or(false);
        case RibbonState::Strike:
            return style().strike.value_or(false);
        case RibbonState::Top:
            return style().v == std::u16string(u"top");
        case RibbonState::Middle:
            return style().v == std::u16string(u"middle");
        case RibbonState::Bottom:
            return !style().v.has_value();
        case RibbonState::Wrap:
            return style().wrap.value_or(false);
        case RibbonState::Left:
            return h(u"left");
        case RibbonState::Center:
            return h(u"center");
        case RibbonState::Right:
            return h(u"right");
        case RibbonState::Filter:
            return app.sheet().filter.has_value();
        case RibbonState::Light:
            return !app.dark;
        case RibbonState::Dark:
            return app.dark;
        case RibbonState::ShowFormulas:
            return app.showFormulas;
        case RibbonState::Appearance:
            return app.studio().isOpen();
        case RibbonState::Gridlines:
            return app.gridlines;
        case RibbonState::Headings:
            return app.headings;
        case RibbonState::PrintGridlines:
            return app.printGridlines;
        case RibbonState::FormulaBar:
            return app.showFormulaBar;
    }
    // Reached only for a value outside the enumerators the switch lists.
    return false;
}

// Unset fields fall back to the first font in the choice list and to size 11. The size is printed
// with up to 10 significant digits in 'g' form, so 11 shows as "11" and 10.5 as "10.5".
// RibbonValue::None gives an empty string.
QString ribbonValue(RibbonValue value, const App& app) {
    const StyleRecord& style = app.activeStyle();
    switch (value) {
        case RibbonValue::Font:
            return style.font ? QString::fromStdU16String(*style.font) : QStringLiteral("Calibri");
        case RibbonValue::Size:
            return QString::number(style.size.value_or(11), 'g', 10);
        case RibbonValue::None:
            break;
    }
    return {};
}

// For example, a style with no format gives the code "General", which formatName returns unchanged
// as the category.
QString activeFormatName(const App& app) {
    return formatName(activeCode(app));
}

// Fixed lists: 15 font names and 16 sizes from 8 to 72. Both fallbacks in ribbonValue, the first
// font and size 11, appear in them; None gives an empty list.
QStringList ribbonChoices(RibbonValue value) {
    switch (value) {
        case RibbonValue::Font:
            return {"Calibri",       "Arial",    "Arial Black",     "Cambria",      "Candara",
                    "Comic Sans MS", "Consolas", "Courier New",     "Georgia",      "Impact",
                    "Segoe UI",      "Tahoma",   "Times New Roman", "Trebuchet MS", "Verdana"};
        case RibbonValue::Size:
            return {"8",  "9",  "10", "11", "12", "14", "16", "18",
                    "20", "22", "24", "26", "28", "36", "48", "72"};
        case RibbonValue::None:
            break;
    }
    return {};
}

}  // namespace cellora
