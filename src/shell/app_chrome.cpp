// The controller's side of the window chrome: building the regions and wiring what the user does
// in them (name box, formula bar, sheet tabs, status bar, title bar) to commands and operations.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

#include "core/workbook.h"
#include "grid/cell_editor.h"
#include "grid/grid.h"
#include "grid/grid_widget.h"
#include "shell/app.h"
#include "shell/chrome_button.h"
#include "shell/formula_bar.h"
#include "shell/go_to.h"
#include "shell/main_window.h"
#include "shell/ribbon/command_search.h"
#include "shell/ribbon/ribbon.h"
#include "shell/ribbon/ribbon_tip.h"
#include "shell/sheet_bar.h"
#include "shell/sheet_commands.h"
#include "shell/sheet_tabs.h"
#include "shell/status_bar.h"
#include "shell/title_bar.h"
#include "shell/widgets/menu.h"
#include "shell/widgets/notice.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

// Rebuilds the application-wide palette and font from the current interface colours, so every
// widget that keeps the default palette follows the look.
void App::applyLookToChrome() {
    const UiColors& ui = uiColors();
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, ui.chrome);
    palette.setColor(QPalette::WindowText, ui.text);
    palette.setColor(QPalette::Base, ui.sheet);
    palette.setColor(QPalette::AlternateBase, ui.chrome);
    palette.setColor(QPalette::Text, ui.text);
    palette.setColor(QPalette::Button, ui.chrome);
    palette.setColor(QPalette::ButtonText, ui.text);
    palette.setColor(QPalette::ToolTipBase, ui.panel);
    palette.setColor(QPalette::ToolTipText, ui.text);
    palette.setColor(QPalette::PlaceholderText, ui.muted);
    // The selection band is the accent at 30% opacity while selected text keeps the normal text
    // colour, so text over it stays readable in light and dark looks.
    QColor selection = ui.accent;
    selection.setAlphaF(0.3f);
    palette.setColor(QPalette::Highlight, selection);
    palette.setColor(QPalette::HighlightedText, ui.text);
    QApplication::setPalette(palette);
    QApplication::setFont(uiFont());
}

// The regions are stacked top to bottom in the window's column: title bar, ribbon slot, formula
// bar, grid, sheet bar, status bar. The wire steps run only after every region exists, since they
// connect to the widgets made here.
void App::buildChrome() {
    titleBar_ = new TitleBar(window_);
    formulaBar_ = new FormulaBar(window_);
    grid_ = new GridWidget(window_);
    sheetBar_ = new SheetBar(window_);
    statusBar_ = new StatusBar(window_);
    // An empty holder with a zero-margin layout; wireRibbon later puts the ribbon inside it.
    ribbonSlot_ = new QWidget(window_);
    ribbonSlot_->setLayout(new QVBoxLayout);
    ribbonSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    ribbonSlot_->layout()->setSpacing(0);

    QVBoxLayout& column = window_->column();
    column.addWidget(titleBar_);
    column.addWidget(ribbonSlot_);
    column.addWidget(formulaBar_);
    // Stretch 1 gives the grid all the height the fixed bars leave over.
    column.addWidget(grid_, 1);
    column.addWidget(sheetBar_);
    column.addWidget(statusBar_);
    window_->setTitleBar(titleBar_);
    // Focus given to the window is passed on to the grid.
    window_->setFocusProxy(grid_);
    window_->closeGuard = [this] { return confirmClose(); };

    grid_->setServices(this);
    // The grid's horizontal scroll bar moves into the sheet bar, beside the sheet tabs.
    sheetBar_->setScrollBar(grid_->takeHorizontalBar());
    connect(grid_, &GridWidget::selectionChanged, this, &App::selectionChanged);
    connect(grid_, &GridWidget::viewChanged, this, &App::viewChanged);
    // Title bar buttons name a command by id, and that id goes through the same run path as ribbon
    // commands.
    connect(titleBar_, &TitleBar::commandRequested, this, [this](const QString& id) { run(id); });

    wireFormulaBar();
    wireSheetBar();
    wireStatusBar();
    wireRibbon();
    // Every key of the window passes here before any widget sees it.
    window_->windowHandle()->installEventFilter(this);
}

// Only key presses aimed at the window handle go to onKeyDown, whose result decides whether the
// key is consumed; every other event goes to the base filter.
bool App::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == window_->windowHandle())
        return onKeyDown(static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

// True for single-line, plain and rich text editors and for editable combo boxes; a null widget or
// a fixed-choice combo box gives false.
bool App::isTextField(const QWidget* widget) {
    if (!widget) return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QTextEdit*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

// ---- Ribbon, quick access toolbar and command search ----------------------------------------

void App::wireRibbon() {
    ribbon_ = new Ribbon(*this, ribbonSlot_);
    ribbonSlot_->layout()->addWidget(ribbon_);
    // The window reports a width for the ribbon slot's region, and the callback hands that width
    // to the ribbon as its right inset.
    window_->setSelfInsetRegion(ribbonSlot_, [this](int width) { ribbon_->setRightInset(width); });
    // Kept as a callback so setLook can refresh the ribbon; setLook checks it is set, so a look
    // applied before this point skips the ribbon.
    ribbonRefresh = [this] { ribbon_->refresh(); };
    // The search works from the ribbon's command index; its callback sends focus back to the grid.
    new CommandSearch(titleBar_->searchBox(), ribbon_->index(),
                      [this] { gridWidget().setFocus(Qt::OtherFocusReason); });
    titleBar_->saveButton().setToolTip(QStringLiteral("Save (Ctrl+S)"));
    // The title bar's buttons show their tips in the ribbon's tooltip box.
    TitleBar& bar = *titleBar_;
    // Covers the save, undo and redo buttons and the three window buttons.
    for (QWidget* w : std::initializer_list<QWidget*>{&bar.saveButton(), &bar.undoButton(),
                                                      &bar.redoButton(), &bar.minimizeButton(),
                                                      &bar.maximizeButton(), &bar.closeButton()})
        ribbon_->tips().watchToolTip(w);
}

// ---- Formula bar ---------------------------------------------------------------------------

void App::wireFormulaBar() {
    NameBox& name = formulaBar_->nameBox();
    // Focus returns to the grid before the jump, and the name box is filled again afterwards with
    // whatever refreshNameBox shows.
    connect(&name, &NameBox::entered, this, [this](const QString& text) {
        gridWidget().setFocus(Qt::OtherFocusReason);
        goToText(text);
        refreshNameBox();
    });
    // Escape leaves the box without jumping and only returns focus to the grid.
    connect(&name, &NameBox::escaped, this,
            [this] { gridWidget().setFocus(Qt::OtherFocusReason); });
    connect(formulaBar_, &FormulaBar::nameMenuRequested, this, &App::showNameMenu);
    connect(formulaBar_, &FormulaBar::fxClicked, this,
            [this] { run(QStringLiteral("insertFunction")); });

    // The formula text box is the editor's second field: the user's click or focus there
    // opens an edit of the active cell, typed in the bar.
    FormulaEdit& edit = formulaBar_->edit();
    // Hands the bar's text box to the grid's cell editor, which then uses it as its second field.
    gridWidget().editor().attachBar(&edit);
    connect(&edit, &FormulaEdit::activated, this, [this] {
        // The check keeps an edit already running (for example one begun in the cell) from being
        // started again.
        if (!formulaEditing()) gridWidget().beginEdit(EditMode::Edit, std::nullopt, true);
    });
    connect(formulaBar_, &FormulaBar::enterClicked, this,
            [this] { gridWidget().commitEdit(MoveDir::None); });
    connect(formulaBar_, &FormulaBar::cancelClicked, this, [this] { gridWidget().cancelEdit(); });
}

// The namespace qualifier is needed; unqualified, the name would resolve to this member and call
// itself.
void App::goToText(const QString& text) {
    cellora::goToText(*this, text);
}

// Lists one item per workbook name, in the workbook's order. With no names it shows a single
// disabled placeholder, so the menu never opens empty.
void App::showNameMenu() {
    std::vector<MenuItem> items;
    for (const NameRecord& n : wb_->names()) {
        MenuItem item;
        item.label = QString::fromStdU16String(n.name);
        // The label is captured by value because item itself is moved into the list.
        item.cmd = [this, label = item.label] { goToText(label); };
        items.push_back(std::move(item));
    }
    if (items.empty()) {
        MenuItem none;
        none.label = QStringLiteral("(no names defined)");
        none.disabled = true;
        items.push_back(std::move(none));
    }
    showMenuBelow(&formulaBar_->nameBox(), std::move(items));
}

// ---- Sheet bar -----------------------------------------------------------------------------

void App::wireSheetBar() {
    SheetTabs& tabs = sheetBar_->tabs();
    connect(sheetBar_, &SheetBar::newSheetClicked, this,
            [this] { run(QStringLiteral("addSheet")); });
    connect(&tabs, &SheetTabs::activateRequested, this, [this](int index) {
        // An index outside the sheet list changes nothing, but focus still returns to the grid.
        if (index >= 0 && index < int(wb_->sheets().size()))
            setActiveSheet(*wb_->sheets()[std::size_t(index)]);
        gridWidget().setFocus(Qt::MouseFocusReason);
    });
    connect(&tabs, &SheetTabs::renameRequested, this, [this](int) { startRenameSheet(); });
    connect(&tabs, &SheetTabs::menuRequested, this,
            [this](int, QPoint globalPos) { showTabMenu(globalPos); });
    // from and to are tab positions, handed unchanged to moveSheetTo.
    connect(&tabs, &SheetTabs::moveRequested, this,
            [this](int from, int to) { moveSheetTo(*this, from, to); });
}

// Renames the active sheet in place on its tab. The callback finds the sheet by id rather than by
// pointer or index, so a sheet removed meanwhile gives null and is skipped. An empty optional
// means the rename was abandoned.
void App::startRenameSheet() {
    const int index = wb_->sheetIndex(grid().sheet());
    const int32_t id = grid().sheet()->id;
    sheetBar_->tabs().startRename(index, [this, id](std::optional<QString> text) {
        if (Sheet* s = wb_->sheetById(id); s && text) renameSheetTo(*s, *text);
        // Clearing the stamp means the next renderTabsIfChanged does not skip the redraw, so the
        // tab is redrawn even after an abandoned rename.
        tabsStamp_.clear();
        renderTabsIfChanged();
        gridWidget().setFocus(Qt::OtherFocusReason);
    });
}

void App::showTabMenu(QPoint globalPos) {
    // Builds one item that runs the command id with an optional argument; Move Left and Move Right
    // both use moveSheet with -1 and 1.
    const auto item = [this](const char* label, const char* id, QVariant arg = {}) {
        MenuItem m;
        m.label = QString::fromUtf8(label);
        m.cmd = [this, id, arg] { run(QString::fromLatin1(id), arg); };
        return m;
    };
    MenuItem moveOrCopy;
    moveOrCopy.label = QStringLiteral("Move or Copy…");
    moveOrCopy.submenu = {item("Create a Copy", "dupSheet"), item("Move Left", "moveSheet", -1),
                          item("Move Right", "moveSheet", 1)};
    std::vector<MenuItem> items = {item("Insert…", "addSheet"),   item("Delete", "deleteSheet"),
                                   item("Rename", "renameSheet"), std::move(moveOrCopy),
                                   MenuItem::separator(),         item("Tab Color", "tabColor")};
    // The click position arrives in screen coordinates and is mapped into the window before the
    // menu is placed.
    showMenuAt(window_, window_->mapFromGlobal(globalPos), std::move(items));
}

// ---- Status bar ----------------------------------------------------------------------------

void App::wireStatusBar() {
    StatusBar& bar = *statusBar_;
    // Zoom is a fraction here and a percent in the command: 1.0 becomes 100.
    const auto zoomTo = [this](double zoom) { run(QStringLiteral("zoom"), zoom * 100); };
    connect(&bar, &StatusBar::zoomOutClicked, this,
            [this, zoomTo] { zoomTo(std::round(grid().zoom() * 10 - 1) / 10); });
    connect(&bar, &StatusBar::zoomInClicked, this,
            [this, zoomTo] { zoomTo(std::round(grid().zoom() * 10 + 1) / 10); });
    connect(&bar, &StatusBar::zoomSlid, this,
            [this](int percent) { run(QStringLiteral("zoom"), percent); });
    connect(&bar, &StatusBar::percentClicked, this, [this] { run(QStringLiteral("zoomDialog")); });
    connect(&bar, &StatusBar::pageLayoutClicked, this, [this] { run(QStringLiteral("print")); });
    // This button only shows a notice; no command runs.
    connect(&bar, &StatusBar::pageBreakClicked, this, [this] {
        showToast(window_, QStringLiteral("Page Break Preview is not available yet."));
    });
}

}  // namespace cellora
