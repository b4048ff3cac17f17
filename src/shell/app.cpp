/*
 * Implements the controller's core: building and tearing down the window and its services, the
 * command dispatcher with its failure handling, the coalesced refresh, binding and replacing the
 * workbook, the editing operations, the GridServices callbacks the grid makes, and key routing. A
 * command runs as run, then guarded, then the command's body, and every pass through guarded ends
 * in scheduleRefresh, which posts a single refreshAll after the current event. Workbook changes
 * arrive through wb_->onChange, set in bindWorkbook. They mark the document dirty, update the
 * title and tabs, and schedule a refresh. The grid widget is handed the workbook and the CF
 * engine, so loadWorkbook and the destructor detach it before either is replaced or destroyed.
 */
#include "shell/app.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <exception>
#include <new>

#include "appearance/derive.h"
#include "appearance/wallpaper.h"
#include "core/workbook.h"
#include "input/input.h"
#include "formula/parser.h"
#include "formula/rewrite.h"
#include "grid/cell_editor.h"
#include "grid/grid.h"
#include "grid/grid_widget.h"
#include "host/host.h"
#include "host/host_runner.h"
#include "io/file_formats.h"
#include "shell/backstage/backstage.h"
#include "shell/chrome_button.h"
#include "shell/clipboard.h"
#include "shell/commands.h"
#include "shell/file_commands.h"
#include "shell/find_dialog.h"
#include "shell/formula_bar.h"
#include "shell/keys.h"
#include "shell/main_window.h"
#include "shell/name_box_text.h"
#include "shell/print/print_job.h"
#include "shell/ribbon/ribbon.h"
#include "shell/selection_stats.h"
#include "shell/sheet_bar.h"
#include "shell/sheet_tabs.h"
#include "shell/status_bar.h"
#include "shell/theme_studio/theme_studio.h"
#include "shell/title_bar.h"
#include "shell/widgets/dialog.h"
#include "shell/widgets/menu.h"
#include "shell/widgets/notice.h"
#include "shell/widgets/ui_colors.h"
#include "tools/conditional_format.h"

namespace cellora {

namespace {

// Above this many selected cells the statistics wait 200 ms, so that a fast run of selection
// changes over a big sheet computes them once.
constexpr int64_t DeferStatsAbove = 100000;
constexpr int DeferStatsMs = 200;

// message() also opens a dialog for any text beginning "There's a problem", so this text shows
// both in the status bar and as a message box when passed there.
const QString FormulaProblem = QStringLiteral(
    "There's a problem with this formula.\n\nTry clicking the Insert Function button to get help "
    "with function names and arguments.");

}  // namespace

App::App(const Host& host, HostRunner* runner)
    : host_(host), wb_(std::make_unique<Workbook>()), cf_(std::make_unique<CfEngine>(*wb_)) {
    // With no runner given, the App owns a WorkerRunner through ownRunner_. The raw pointer is
    // what FileFlow receives, so the runner must outlive the flow.
    if (!runner) {
        auto* worker = new WorkerRunner;
        ownRunner_.reset(worker);
        runner = worker;
    }
    // The look comes first: the chrome is built in its colours.
    look = storedLook();
    dark = isDarkLook(look);
    setUiColors(uiColorsFor(look));
    applyLookToChrome();
    window_ = new MainWindow;
    buildChrome();
    gridWidget().setTheme(gridThemeFor(look));
    wallpaper_ = new Wallpaper(window_);
    // The sheet area is asked for on each call, so the wallpaper follows the grid's current
    // geometry.
    wallpaper_->setSheetArea([this] { return gridWidget().geometry(); });
    studio_ = new ThemeStudio(*this, window_);
    applyLookImage();
    files_ = std::make_unique<FileFlow>(*this, host_, *runner);
    printJob_ = std::make_unique<PrintJob>(*this);
    backstage_ = new Backstage(*this, window_);
    // Shows the first sheet and hooks the workbook's change callback.
    bindWorkbook(0);
    // Autofit applies only to the sheet being shown; a write to another sheet leaves its row
    // heights alone.
    fitRowHeight = [this](Sheet& target, int32_t row) {
        if (&target == grid().sheet()) grid().autofitRows({row}, false);
    };
    grid().clipboardRect = [this] { return clipboardRect(); };
    // The clipboard pointer is checked before connecting. Each system clipboard change goes to
    // forgetClipIfReplaced.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::dataChanged, this, [this] { forgetClipIfReplaced(*this); });
    }
    // A single-shot timer: the deferred statistics run once per start, reading the selection as it
    // stands when the timer fires.
    statsTimer_ = new QTimer(this);
    statsTimer_->setSingleShot(true);
    statsTimer_->setInterval(DeferStatsMs);
    connect(statsTimer_, &QTimer::timeout, this, &App::computeStats);
    // The first render of tabs, name box, bars, title and zoom, before any event arrives.
    renderTabsIfChanged();
    refreshAll();
    updateTitle();
    viewChanged();
}

App::~App() {
    // The worker finishes what was posted (a recovery file deleted on close) before the flow
    // that posted it goes; answers still on their way are dropped.
    ownRunner_.reset();
    files_.reset();
    printJob_.reset();
    // The grid reads the workbook while it lives; take the workbook from it first.
    gridWidget().setServices(nullptr);
    gridWidget().setWorkbook(nullptr, nullptr);
    // Deleting the window also deletes the widgets created with it as parent: the wallpaper, the
    // studio and the backstage.
    delete window_;
}

GridWidget& App::gridWidget() const noexcept {
    return *grid_;
}

Grid& App::grid() const noexcept {
    return grid_->grid();
}

Sheet& App::sheet() const noexcept {
    return *grid().sheet();
}

Rect App::selRect() const noexcept {
    return grid().range();
}

CellAddress App::activeCell() const noexcept {
    return grid().active();
}

// ---- Commands ------------------------------------------------------------------------------

void App::run(const QString& id, const QVariant& arg) {
    const Command* command = findCommand(id);
    // An unknown id returns silently, without a refresh.
    if (!command) return;
    // Cut, copy and paste during an edit act on the edited text and never reach the cell commands.
    if ((command->flags & EditorAware) && editorClipboard(id)) return;
    if (!command->body) return;
    guarded([&] {
        // A refused commit stops the command quietly; the editor keeps its own message.
        if ((command->flags & CommitsEdit) && !commitOpenEdit()) return;
        command->body(*this, arg);
    });
}

void App::guarded(const std::function<void()>& action) {
    // std::bad_alloc is caught before std::exception, which it derives from, so running out of
    // memory gets its own wording. Exceptions not derived from std::exception are not caught here.
    try {
        action();
    } catch (const std::bad_alloc&) {
        showMessage(window_, QStringLiteral("Cellora"),
                    QStringLiteral("Sorry, that command could not be completed.\n\nThere is not "
                                   "enough memory to finish it."));
    } catch (const std::exception& e) {
        showMessage(window_, QStringLiteral("Cellora"),
                    QStringLiteral("Sorry, that command could not be completed.\n\n") +
                        QString::fromUtf8(e.what()));
    }
    // The refresh is queued even after a failure, so whatever the command changed before throwing
    // still reaches the screen.
    scheduleRefresh();
}

bool App::commitOpenEdit() {
    // With no edit open there is nothing to commit, and the command may run.
    if (!formulaEditing()) return true;
    // MoveDir::None commits without moving the active cell.
    return gridWidget().commitEdit(MoveDir::None);
}

bool App::editorClipboard(const QString& id) {
    if (!formulaEditing()) return false;
    CellEditor& ed = editor();
    // Acts on the field being typed in: the formula bar's field or the in-cell one.
    QPlainTextEdit* field = ed.typingInBar() ? ed.bar() : &ed.cellField();
    if (id == QStringLiteral("cut")) {
        field->cut();
    } else if (id == QStringLiteral("copy")) {
        field->copy();
    } else if (id == QStringLiteral("paste")) {
        field->paste();
    } else {
        return false;
    }
    return true;
}

bool App::formulaEditing() const noexcept {
    return grid_->editing();
}

CellEditor& App::editor() const noexcept {
    return grid_->editor();
}

// ---- Refresh -------------------------------------------------------------------------------

void App::scheduleRefresh() {
    // Coalesces calls. Three calls during one event produce a single refreshAll.
    if (refreshQueued_) return;
    refreshQueued_ = true;
    // A zero-delay timer with this as context runs after the current event is handled, and it is
    // dropped if the App is destroyed first.
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        refreshAll();
    });
}

void App::refreshAll() {
    ++refreshCount_;
    refreshNameBox();
    // The formula bar is left alone while editing, so the text being typed is not overwritten.
    if (!formulaEditing()) refreshFormulaBar();
    refreshStats();
    if (ribbonRefresh) ribbonRefresh();
    updateQat();
    grid().invalidate();
}

void App::refreshNameBox() {
    formulaBar_->nameBox().showName(nameBoxText(*wb_, sheet(), activeCell(), selRect()));
}

void App::refreshFormulaBar() {
    const CellAddress at = activeCell();
    // An empty cell has no record; styleOf then receives nullopt.
    const CellRecord* cell = sheet().get(at.r, at.c);
    formulaBar_->edit().setText(QString::fromStdU16String(
        editText(cell, wb_->styleOf(cell ? std::optional<StyleId>(cell->s) : std::nullopt))));
}

void App::refreshStats() {
    const std::vector<Rect>& ranges = grid().selectionRects();
    // For example, a 400 × 300 selection holds 120,000 cells: the figures are blanked and the
    // timer is started instead.
    if (selectionArea(ranges) > DeferStatsAbove) {
        statusBar_->setStats(QString());
        // While one is pending, further requests are dropped: it reads the selection as it is
        // when it fires.
        if (!statsTimer_->isActive()) statsTimer_->start();
        return;
    }
    // A small selection cancels any pending deferred run, so it cannot overwrite these figures
    // later.
    statsTimer_->stop();
    computeStats();
}

void App::computeStats() {
    statusBar_->setStats(statsText(selectionStats(sheet(), grid().selectionRects())));
}

void App::updateTitle() {
    const QString title = doc.name + QStringLiteral(" - Cellora");
    window_->setWindowTitle(title);
    titleBar_->setTitle(title);
}

void App::updateQat() {
    // Builds the tooltip: "Undo" alone, or followed by the step's label, e.g. "Undo Typing".
    const auto tip = [](const char* what, const std::optional<std::u16string>& label) {
        QString text = QString::fromLatin1(what);
        if (label) text += u' ' + QString::fromStdU16String(*label);
        return text;
    };
    titleBar_->undoButton().setEnabled(wb_->canUndo());
    titleBar_->undoButton().setToolTip(tip("Undo", wb_->undoLabel()));
    titleBar_->redoButton().setEnabled(wb_->canRedo());
    titleBar_->redoButton().setToolTip(tip("Redo", wb_->redoLabel()));
}

const std::vector<SearchEntry>& App::commandIndex() const {
    return ribbon_->index();
}

void App::renderTabsIfChanged() {
    // The stamp gathers each sheet's id, name and tab colour text, joined by "|", then "#" and the
    // active index. An unchanged stamp skips setTabs and the relayout.
    QString stamp;
    std::vector<TabInfo> tabs;
    for (const Sheet* s : wb_->sheets()) {
        const QString name = QString::fromStdU16String(s->name);
        const QString color = s->tabColor ? QString::fromStdU16String(*s->tabColor) : QString();
        if (!stamp.isEmpty()) stamp += u'|';
        stamp += QString::number(s->id) + u':' + name + u':' + color;
        TabInfo tab{name, std::nullopt};
        // A colour name QColor cannot parse still counts in the stamp but gives the tab no colour.
        if (!color.isEmpty() && QColor::isValidColorName(color)) tab.color = QColor(color);
        tabs.push_back(std::move(tab));
    }
    const int active = wb_->sheetIndex(grid().sheet());
    stamp += u'#' + QString::number(active);
    if (stamp == tabsStamp_) return;
    tabsStamp_ = stamp;
    sheetBar_->tabs().setTabs(std::move(tabs), active);
    sheetBar_->relayout();
}

// ---- Workbook life -------------------------------------------------------------------------

void App::bindWorkbook(int active) {
    const auto& sheets = wb_->sheets();
    // The workbook must hold at least one sheet. An out-of-range index is clamped: 7 with three
    // sheets shows the third.
    Sheet* shown = sheets[std::size_t(std::clamp(active, 0, int(sheets.size()) - 1))];
    // The callback captures this, so changes on the new workbook reach this App.
    wb_->onChange = [this] { onWorkbookChange(); };
    grid().setCfEngine(cf_.get());
    gridWidget().setWorkbook(wb_.get(), shown);
}

void App::onWorkbookChange() {
    cancelCutOnChange(*this);
    // Each change marks the document dirty and advances changeCount. The grid is invalidated now;
    // the rest of the chrome waits for the queued refresh.
    doc.dirty = true;
    ++changeCount;
    updateTitle();
    grid().invalidate();
    scheduleRefresh();
    renderTabsIfChanged();
}

void App::loadWorkbook(std::unique_ptr<Workbook> wb, int active, const DocRecord& record) {
    gridWidget().cancelEdit();
    // The new CF engine is built on the new workbook before anything is swapped.
    auto cf = std::make_unique<CfEngine>(*wb);
    // The grid lets go of the old workbook before it is destroyed.
    gridWidget().setWorkbook(nullptr, nullptr);
    grid().setCfEngine(nullptr);
    wb_ = std::move(wb);
    cf_ = std::move(cf);
    // The clipboard and the painter refer to the old workbook, so both are dropped.
    clip.reset();
    painter.reset();
    changeCount = 0;
    autosavedCount = 0;
    doc = record;
    bindWorkbook(active);
    // Clearing the stamp forces the tabs to redraw even when the new workbook's sheets look the
    // same.
    tabsStamp_.clear();
    renderTabsIfChanged();
    refreshAll();
    updateTitle();
    // The File view is hidden only if it exists.
    if (backstage_) backstage_->hideView();
    gridWidget().setFocus(Qt::OtherFocusReason);
}

void App::start() {
    files_->start();
}

void App::confirmDiscard(std::function<void(bool)> then) {
    files_->confirmDiscard(std::move(then));
}

void App::newWorkbook() {
    files_->newWorkbook();
}

void App::openPath(const QString& path, bool confirmed) {
    files_->openPath(path, confirmed);
}

void App::saveAs(const QString& kind) {
    files_->saveAs(kind);
}

void App::printSheet() {
    printJob_->printSheet();
}

void App::setActiveSheet(Sheet& target) {
    // Choosing the sheet already shown does nothing, and any open edit stays.
    if (&target == grid().sheet()) return;
    // An open edit is discarded, not committed, when the sheet changes.
    gridWidget().cancelEdit();
    grid().setSheet(&target);
    renderTabsIfChanged();
    refreshAll();
}

void App::afterHistory(const UndoInfo& info) {
    // The step's sheet is used only while it is still listed. If the shown sheet has itself been
    // removed, the first sheet is shown.
    Sheet* named = info.sheetId ? wb_->sheetById(*info.sheetId) : nullptr;
    const bool namedListed = named && wb_->sheetIndex(named) >= 0;
    if (namedListed && named != grid().sheet()) {
        grid().setSheet(named);
    } else if (wb_->sheetIndex(grid().sheet()) < 0) {
        grid().setSheet(wb_->sheets().front());
    }
    // The rect is selected and scrolled to only when it spans fewer than 100,000 rows. The span is
    // computed in 64 bits: rows 1 to 1,048,576 give 1,048,576, and the selection is left alone.
    if (namedListed && info.rect && int64_t(info.rect->r2) - info.rect->r1 + 1 < 100000) {
        grid().selectRect(*info.rect);
        grid().scrollIntoView(info.rect->r1, info.rect->c1);
    }
    renderTabsIfChanged();
    refreshAll();
}

// ---- Operations ----------------------------------------------------------------------------

const StyleRecord& App::activeStyle() const {
    const CellAddress at = activeCell();
    const CellRecord* cell = sheet().get(at.r, at.c);
    return wb_->styleOf(cell ? std::optional<StyleId>(cell->s) : std::nullopt);
}

bool App::tooLarge(const std::vector<Rect>& ranges, int64_t limit, const QString& what) {
    // A selection of exactly `limit` cells passes.
    if (selectionArea(ranges) <= limit) return false;
    showMessage(window_, QStringLiteral("Cellora"),
                QStringLiteral("%1 is limited to %2 cells at a time. Select a smaller range and "
                               "try again.")
                    .arg(what, usCount(limit)));
    return true;
}

// ---- Editing commands ----------------------------------------------------------------------

void App::fillSelectionWithEdit() {
    if (!formulaEditing()) return;
    const QString text = editor().text();
    const std::vector<Rect> ranges = grid().selectionRects();
    // Both checks come before the edit closes, so a refusal keeps the typed text.
    if (tooLarge(ranges, 500000, QStringLiteral("Filling a selection"))) return;
    const bool formula = text.startsWith(u'=');
    if (formula) {
        try {
            // The leading "=" is stripped before validation.
            validateFormula(text.mid(1).toStdU16String());
        } catch (const FormulaInputError&) {
            message(FormulaProblem);
            return;
        }
    }
    const CellAddress origin = activeCell();
    Sheet& target = sheet();
    const std::u16string typed = text.toStdU16String();
    const std::u16string body = formula ? typed.substr(1) : std::u16string();
    // Written before the edit closes: a write into part of an array is refused and put back
    // whole, and the typed text stays, as when typing into one cell.
    try {
        // One transaction, so the whole fill is undone in one "Fill" step.
        wb_->transact(u"Fill", [&] {
            for (const Rect& range : ranges) {
                for (int32_t r = range.r1; r <= range.r2; ++r) {
                    for (int32_t c = range.c1; c <= range.c2; ++c) {
                        std::u16string input = typed;
                        if (formula) {
                            input.assign(1, u'=');
                            // Each cell's formula is shifted by its offset from the active cell.
                            // With the active cell at row 2, column 2, the cell at row 4, column 3
                            // gets offsets 2 and 1.
                            input.append(relocateFormula(body, r - origin.r, c - origin.c));
                        }
                        setCellFromInput(*wb_, target, r, c, input);
                    }
                }
            }
        });
    } catch (const ArrayEditError& e) {
        // The refusal goes both to the status bar and to a dialog, and the edit stays open.
        message(QString::fromUtf8(e.what()));
        showMessage(window_, QStringLiteral("Cellora"), QString::fromUtf8(e.what()));
        return;
    }
    // The cells are already written, so the edit is closed without committing it again.
    gridWidget().cancelEdit();
}

void App::insertFunctionByName(const QString& name) {
    // An edit is opened with empty text when none is open.
    if (!formulaEditing()) gridWidget().beginEdit(EditMode::Edit, QString());
    // If the edit could not be opened, nothing is inserted.
    if (!formulaEditing()) return;
    CellEditor& ed = editor();
    const QString call = name + u'(';
    if (!ed.text().startsWith(u'=')) {
        // Any text that is not a formula is replaced. For "SUM" the call is "SUM(", four
        // characters, so the caret goes to 5, after "=SUM(".
        ed.setText(u'=' + call, call.size() + 1);
        return;
    }
    const qsizetype at = ed.caret();
    // An empty range at the caret inserts without replacing anything.
    ed.replaceRange(at, at, call);
}

// ---- GridServices --------------------------------------------------------------------------

void App::selectionChanged() {
    scheduleRefresh();
}

void App::viewChanged() {
    // The zoom factor becomes a rounded percent: 1.25 shows as 125.
    statusBar_->setZoomPercent(int(std::lround(grid().zoom() * 100)));
}

std::optional<QString> App::commitCell(int32_t r, int32_t c, const QString& text) {
    Sheet& target = sheet();
    try {
        // Each typed cell is one undo step, "Typing".
        wb_->transact(u"Typing",
                      [&] { setCellFromInput(*wb_, target, r, c, text.toStdU16String()); });
    } catch (const FormulaInputError&) {
        // The text returned keeps the editor open with this message.
        return FormulaProblem;
    } catch (const ArrayEditError& e) {
        // The engine put the cell back; the typed text stays in the editor to be changed.
        const QString refusal = QString::fromUtf8(e.what());
        showMessage(window_, QStringLiteral("Cellora"), refusal);
        return refusal;
    }
    const CellRecord* cell = target.get(r, c);
    // Autofit happens only for a wrapped style on a row that has no entry in rows.sizes().
    if (cell && wb_->styleOf(cell->s).wrap && target.rows.sizes().count(r) == 0) {
        if (fitRowHeight) fitRowHeight(target, r);
    }
    return std::nullopt;
}

void App::moveDone(const Rect& src, int32_t r, int32_t c, bool copy) {
    guarded([&] { dropBlock(*this, src, r, c, copy); });
}

QStringList App::definedNames() const {
    QStringList names;
    for (const NameRecord& n : wb_->names()) names << QString::fromStdU16String(n.name);
    return names;
}

std::optional<ClipboardMark> App::clipboardRect() const {
    // Null when nothing is copied or cut.
    if (!clip) return std::nullopt;
    return ClipboardMark{clip->sheetId, clip->rect};
}

bool App::painterActive() const {
    return painter.has_value();
}

void App::editStateChanged() {
    const bool on = formulaEditing();
    formulaBar_->setEditing(on);
    QString mode = QStringLiteral("Ready");
    if (on) {
        switch (editor().mode()) {
            case EditMode::Enter:
                mode = QStringLiteral("Enter");
                break;
            case EditMode::Edit:
                mode = QStringLiteral("Edit");
                break;
            case EditMode::Point:
                mode = QStringLiteral("Point");
                break;
        }
    }
    statusBar_->setMode(mode);
    // Once the edit closes, the formula bar is refreshed, since refreshAll skipped it while the
    // edit was open.
    if (!on) refreshFormulaBar();
}

QFont App::editorFont(int32_t r, int32_t c) const {
    const CellRecord* cell = sheet().get(r, c);
    const StyleRecord& style = wb_->styleOf(cell ? std::optional<StyleId>(cell->s) : std::nullopt);
    QStringList families;
    if (style.font) families << QString::fromStdU16String(*style.font);
    // Fallback families in order, after the cell's own font.
    families << QStringLiteral("Calibri") << QStringLiteral("Carlito") << QStringLiteral("Segoe UI")
             << QStringLiteral("Arial") << QStringLiteral("sans-serif");
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(
        std::max(1, int(std::lround(style.size.value_or(11) * 4.0 / 3.0 * grid().zoom()))));
    font.setBold(style.bold.value_or(false));
    font.setItalic(style.italic.value_or(false));
    return font;
}

QString App::editorText(int32_t r, int32_t c) const {
    const CellRecord* cell = sheet().get(r, c);
    return QString::fromStdU16String(
        editText(cell, wb_->styleOf(cell ? std::optional<StyleId>(cell->s) : std::nullopt)));
}

void App::message(const QString& text) {
    // The status bar always gets the text; only the formula-problem text also opens a dialog.
    statusMsg = text;
    statusBar_->setMessage(text);
    if (text.startsWith(QStringLiteral("There's a problem")))
        showMessage(window_, QStringLiteral("Cellora"), text);
}

void App::clearSelection() {
    // Clearing from the grid is the "clear" command with "contents", which goes through the
    // dispatcher's handling.
    run(QStringLiteral("clear"), QStringLiteral("contents"));
}

// ---- Keys ----------------------------------------------------------------------------------

bool App::onKeyDown(QKeyEvent* event) {
    // Nothing is consumed while a modal dialog or a menu is open.
    if (modalOpen(window_) || menusOpen(window_)) return false;
    QWidget* focus = QApplication::focusWidget();
    // The Appearance panel keeps the keys pressed inside it.
    if (focus && (focus == studio_ || studio_->isAncestorOf(focus))) return false;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Meta counts as Ctrl.
    const bool ctrl = mods & (Qt::ControlModifier | Qt::MetaModifier);
    // An open edit takes the keys typed into its fields; elsewhere they are left alone.
    if (formulaEditing()) {
        const bool inField = focus && (focus == &editor().cellField() || focus == editor().bar());
        if (!inField) return false;
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Ctrl+Enter without Alt fills the selection with the edit.
        if (enter && ctrl && !(mods & Qt::AltModifier)) {
            fillSelectionWithEdit();
            return true;
        }
        if (key == Qt::Key_U && ctrl && (mods & Qt::ShiftModifier)) {
            formulaBar_->toggleExpanded();
            return true;
        }
        // The remaining edit keys go to the grid widget, which reports whether it used them.
        return gridWidget().handleKey(event);
    }
    // Keys typed into a text field (the name box, the search box, a tab's name, a field of a
    // modeless dialog) are that field's.
    if (isTextField(focus)) return false;
    // The File view covers the sheet: Escape closes it, shortcuts still run, and no key
    // reaches the grid under it.
    if (backstage_->isVisible()) {
        if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
            backstage_->hideView();
            return true;
        }
        const auto shortcut = shortcutFor(key, mods);
        // Under the File view, only shortcuts run, and the key counts as consumed only when it was
        // one.
        if (shortcut) run(shortcut->id, shortcut->arg);
        return shortcut.has_value();
    }
    // Alt+Q: to the command search box.
    if (key == Qt::Key_Q && mods == Qt::AltModifier) {
        titleBar_->searchBox().setFocus(Qt::ShortcutFocusReason);
        titleBar_->searchBox().selectAll();
        return true;
    }

    // Escape drops the marked clipboard first, then the armed painter, and only then closes the
    // Find dialog.
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        if (clip) {
            clip.reset();
            grid().invalidate();
            return true;
        }
        if (painter) {
            painter.reset();
            scheduleRefresh();
            return true;
        }
        // The Find dialog is modeless: Escape in the sheet closes it too.
        return closeFindDialog();
    }
    if (ctrl && !(mods & Qt::AltModifier) && (key == Qt::Key_PageDown || key == Qt::Key_PageUp)) {
        // At either end nothing happens, but the key is still taken.
        const int index = wb_->sheetIndex(grid().sheet()) + (key == Qt::Key_PageDown ? 1 : -1);
        if (index >= 0 && index < int(wb_->sheets().size()))
            setActiveSheet(*wb_->sheets()[std::size_t(index)]);
        return true;
    }
    // The comma operator runs the command and then returns true.
    if (event->matches(QKeySequence::Copy)) return run(QStringLiteral("copy")), true;
    if (event->matches(QKeySequence::Cut)) return run(QStringLiteral("cut")), true;
    if (event->matches(QKeySequence::Paste)) return run(QStringLiteral("paste")), true;
    if (const auto shortcut = shortcutFor(key, mods)) {
        run(shortcut->id, shortcut->arg);
        return true;
    }
    // Everything else is the grid's, wherever the focus is.
    return gridWidget().handleKey(event);
}

bool App::confirmClose() {
    // The decision is the file flow's, which checks for unsaved changes.
    return files_->closeRequested();
}

}  // namespace cellora
