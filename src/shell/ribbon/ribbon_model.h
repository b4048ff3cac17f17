#pragma once
// The ribbon as data: its tabs, their groups and every control with its label, icon, tooltip,
// command and argument, the menu it opens and the state it mirrors. The widgets build themselves
// from this one table, the command search indexes it, and the tests read it to check that every
// control reaches a command the controller knows. Nothing here draws.

#include <QString>
#include <QVariant>
#include <vector>

namespace cellora {

class App;

enum class ControlKind : uint8_t {
    Button,        // runs its command
    Split,         // main part runs the command, the caret part opens the menu
    Menu,          // opens the menu
    Check,         // a check box: runs the command, ticked from its state
    Combo,         // an editable field with a drop-down list: font and size
    ColorSplit,    // applies the last colour, the caret part opens the colour picker
    NumberFormat,  // the box naming the active cell's number format; opens its menu
};

// The menus controls open. Each is built from the controller when it opens (ribbon_menus.h).
enum class RibbonMenu : uint8_t {
    None,
    Paste,
    Borders,
    Merge,
    NumberFormat,
    Accounting,
    CondFormat,
    CellStyles,
    Insert,
    Delete,
    Format,
    AutoSum,
    Fill,
    Clear,
    SortFilter,
    FindSelect,
    Orientation,
    Functions,  // the Formulas tab's AutoSum: SUM, AVERAGE, COUNT, MAX, MIN
    Logical,
    Text,
    DateTime,
    Lookup,
    MathTrig,
    Statistical,
    UseInFormula,
    CalcOptions,
    Freeze,
};

// What a control mirrors: its pressed look (buttons) or its tick (check boxes).
enum class RibbonState : uint8_t {
    None,
    Always,
    Painter,
    Bold,
    Italic,
    Underline,
    Strike,
    Top,
    Middle,
    Bottom,
    Wrap,
    Left,
    Center,
    Right,
    Filter,
    Light,
    Dark,
    ShowFormulas,
    Appearance,
    Gridlines,
    Headings,
    PrintGridlines,
    FormulaBar,
};

// The text a combo box shows.
enum class RibbonValue : uint8_t { None, Font, Size };

struct RibbonTip {
    QString title;
    QString text;
    QString shortcut;
};

struct RibbonControl {
    QString id;  // unique, "tab.name"; the object name of the control's widget
    ControlKind kind = ControlKind::Button;
    bool large = false;
    bool left = false;  // a small button left-aligned with its label, full width of its column
    QString label;
    QString icon;
    RibbonTip tip;
    QString cmd;  // command id; empty for none
    QVariant arg;
    RibbonMenu menu = RibbonMenu::None;
    RibbonState on = RibbonState::None;
    RibbonValue value = RibbonValue::None;
    int width = 0;  // a combo box's field
};

// Controls placed together: one large control, a column of up to three small ones, or rows of
// small ones. Each line is laid out left to right.
struct RibbonBlock {
    std::vector<std::vector<RibbonControl>> lines;
    bool stacked = false;  // a column: lines share one width
};

struct RibbonGroup {
    QString label;
    QString launcher;  // the Format Cells tab its corner button opens; empty for none
    std::vector<RibbonBlock> blocks;
};

struct RibbonTab {
    QString id;
    QString label;
    std::vector<RibbonGroup> groups;
};

// Every tab after File, in order, with all its controls.
const std::vector<RibbonTab>& ribbonTabs();

// The controls the command search finds, in registration order: every labelled button (plain or
// split), every labelled menu button, every check box and the two colour buttons. Icon-only
// buttons, combo boxes and the number format box are not among them.
std::vector<const RibbonControl*> searchableControls();
// The label as the search shows it: without a trailing "…".
QString searchLabel(const RibbonControl& control);
// The tooltip of a control: its own, or the label (without "…") when it has none.
RibbonTip tipOf(const RibbonControl& control);

// Every control of every tab, in order (for lookups and tests).
std::vector<const RibbonControl*> allControls();
const RibbonControl* findControl(const QString& id);

// The category name of a number format code as the Number group's box shows it.
QString formatName(const QString& code);

// The state and the shown values, read from the controller.
bool ribbonState(RibbonState state, const App& app);
QString ribbonValue(RibbonValue value, const App& app);
// The category of the active cell's number format.
QString activeFormatName(const App& app);
// The list a combo box drops down.
QStringList ribbonChoices(RibbonValue value);

}  // namespace cellora
