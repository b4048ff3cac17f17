#pragma once
// The application controller: the one object that ties the window together. It owns the open
// workbook and its conditional-format engine, builds the chrome around the grid (title bar,
// formula bar, sheet bar, status bar), routes keys, shows context menus and runs every command
// through one dispatcher, `run`. Every ribbon control, menu entry, dialog button, shortcut and
// File-view card ends in `run` or in one of the public operations below.
//
// The controller is a switchboard: each family of commands lives in a file of its own
// (sheet_commands, view_commands, ...), each chrome region in its own widget. Everything runs on
// the interface thread; changes reach the screen through one coalesced refresh.

#include <QFont>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "appearance/look.h"
#include "core/address.h"
#include "grid/grid_services.h"

class QTimer;
class QKeyEvent;

namespace cellora {

class Host;
class HostRunner;
class FileFlow;
class Backstage;
class PrintJob;
class Workbook;
class Sheet;
class CfEngine;
class Grid;
class GridWidget;
class CellEditor;
class MainWindow;
class TitleBar;
class FormulaBar;
class SheetBar;
class StatusBar;
class Wallpaper;
class ThemeStudio;
class Ribbon;
struct SearchEntry;
struct StyleRecord;
struct UndoInfo;
struct ClipBlock;

// The open document: where it lives, what it is called, whether it has unsaved changes.
struct DocRecord {
    std::optional<QString> path;
    QString name = QStringLiteral("Book1");
    bool dirty = false;
    QString kind = QStringLiteral("xlsx");  // "xlsx", "csv" or "cellora"
};

// Options of Find and Replace, kept between openings of the dialog.
struct FindState {
    QString what;
    QString replace;
    bool matchCase = false;
    bool wholeCell = false;
    bool inFormulas = false;
    bool allSheets = false;
    bool byRows = true;
};

// The internal clipboard: what was copied or cut, and where.
struct ClipRecord {
    int32_t sheetId = 0;
    Rect rect;
    bool cut = false;
    std::shared_ptr<const ClipBlock> block;
    // The block's text as a paste compares it: line ends as LF, no final one.
    QString text;
};

// The armed format painter: the style it carries, and whether it stays armed after one use.
struct PainterState {
    uint32_t style = 0;
    bool sticky = false;
};

class App : public QObject, public GridServices {
    Q_OBJECT
  public:
    // Builds the controller and its window (not yet shown). The host reads and writes files;
    // its commands run on `runner` (a worker thread of the controller's own when null).
    explicit App(const Host& host, HostRunner* runner = nullptr);
    ~App() override;

    MainWindow& window() const noexcept { return *window_; }
    Workbook& wb() const noexcept { return *wb_; }
    CfEngine& cf() const noexcept { return *cf_; }
    GridWidget& gridWidget() const noexcept;
    Grid& grid() const noexcept;
    TitleBar& titleBar() const noexcept { return *titleBar_; }
    FormulaBar& formulaBar() const noexcept { return *formulaBar_; }
    SheetBar& sheetBar() const noexcept { return *sheetBar_; }
    StatusBar& statusBar() const noexcept { return *statusBar_; }
    // The region between the title bar and the formula bar where the ribbon goes.
    QWidget& ribbonSlot() const noexcept { return *ribbonSlot_; }
    // The layer behind the window, and the Appearance panel.
    Wallpaper& wallpaper() const noexcept { return *wallpaper_; }
    ThemeStudio& studio() const noexcept { return *studio_; }
    Ribbon& ribbon() const noexcept { return *ribbon_; }
    // The open/save flow, recovery and the recent list; the File view; printing.
    FileFlow& files() const noexcept { return *files_; }
    Backstage& backstage() const noexcept { return *backstage_; }
    PrintJob& printJob() const noexcept { return *printJob_; }

    // Read-only views of the grid.
    Sheet& sheet() const noexcept;
    Rect selRect() const noexcept;
    CellAddress activeCell() const noexcept;

    // ---- Window state (not saved with the workbook, not undoable) ---------------------------
    // The user's look, and the one last used in the other colour mode (this run only).
    Look look;
    std::map<bool, Look> otherMode;
    bool dark = false;
    bool gridlines = true;
    bool headings = true;
    bool showFormulas = false;
    bool showFormulaBar = true;
    QString orientation = QStringLiteral("portrait");
    bool printGridlines = false;
    DocRecord doc;
    std::optional<ClipRecord> clip;
    std::optional<PainterState> painter;
    FindState findState;
    QString statusMsg;
    int untitledCount = 1;
    int64_t changeCount = 0;
    int64_t autosavedCount = 0;

    // ---- Commands ----------------------------------------------------------------------------
    // Runs a command of the table; an unknown id does nothing. A failure escaping the command
    // is shown as "Sorry, that command could not be completed." with its message; it never
    // reaches the caller.
    void run(const QString& id, const QVariant& arg = {});
    // Runs a user action with the dispatcher's failure handling: what escapes it is shown as
    // "Sorry, that command could not be completed." and goes no further.
    void guarded(const std::function<void()>& action);
    // Commits an open cell edit in place before a command that writes cells; false when the
    // edit could not be committed (the editor stays open with its message) and the command must
    // not run.
    bool commitOpenEdit();
    // While a cell is being edited, cut, copy and paste act on the edited text: true when `id`
    // is one of them and was done there. `run` asks it before any editor-aware command, so the
    // clipboard's own commands meet only the cells.
    bool editorClipboard(const QString& id);

    // ---- Refresh -----------------------------------------------------------------------------
    // Queues one refreshAll after the current event; further calls before it runs do nothing.
    void scheduleRefresh();
    // Name box, formula bar (unless editing), statistics, ribbon, quick access toolbar, grid.
    void refreshAll();
    bool refreshQueued() const noexcept { return refreshQueued_; }
    int refreshCount() const noexcept { return refreshCount_; }
    // The statistics of the selection now, or after 200 ms above 100,000 selected cells.
    void refreshStats();
    void updateTitle();
    void updateQat();
    void renderTabsIfChanged();
    // The ribbon's command search index: every command the search box finds.
    const std::vector<SearchEntry>& commandIndex() const;
    // Hooks the later parts of the shell fill: the ribbon's state mirror, and the fit of a
    // wrapped row's height after typing (autofit).
    std::function<void()> ribbonRefresh;
    std::function<void(Sheet&, int32_t row)> fitRowHeight;

    // ---- The look ----------------------------------------------------------------------------
    // The stored look, or with none the default of the desktop's colour mode.
    static Look storedLook();
    // Makes the look current everywhere and saves it 250 ms after the last of a burst of changes.
    void setLook(const Look& look);
    // Light or dark: the look last used in that mode, the other default, or the same accent.
    void setTheme(bool dark);
    // Reads the wallpaper picture kept in the settings store and shows the look with it. A kept
    // picture that is too large or does not decode is dropped with a notice.
    void applyLookImage();
    // Keeps a picture (its data URL and the decoded image) as the wallpaper picture; false when
    // the settings store cannot keep one that large.
    bool storeLookImage(const QString& dataUrl, const QImage& image);
    const QImage& lookImage() const noexcept { return lookImage_; }

    // ---- Operations for the other parts of the shell -----------------------------------------
    const StyleRecord& activeStyle() const;
    // Ctrl+Enter during an edit: the text into every selected cell, formulas shifted from the
    // active cell, in one step "Fill". The size guard and the formula are checked first; when
    // either refuses, the edit stays open with its message.
    void fillSelectionWithEdit();
    // A function's (or a name's) "NAME(" into the edited formula at the caret; an edit is opened
    // on the active cell when none is, and a text that is not a formula becomes "=NAME(".
    void insertFunctionByName(const QString& name);
    // The size guard: true, after telling the user, when the ranges hold more than `limit` cells
    // together.
    bool tooLarge(const std::vector<Rect>& ranges, int64_t limit, const QString& what);
    void setActiveSheet(Sheet& sheet);
    // Replaces the open workbook, showing sheet `active`; history, clipboard and painter reset.
    void loadWorkbook(std::unique_ptr<Workbook> wb, int active, const DocRecord& record);
    // The start-up steps once the window shows: the command-line file, the recovery offer,
    // the autosave timer.
    void start();
    // May the document be replaced or closed (the discard check, FileFlow).
    void confirmDiscard(std::function<void(bool)> then);
    void newWorkbook();
    // Reads a file on the worker thread into a fresh workbook, after the discard check unless
    // `confirmed`; a failure leaves the open one untouched and shows "Sorry, Cellora couldn't
    // open {file}." with the reader's message.
    void openPath(const QString& path, bool confirmed = false);
    void saveAs(const QString& kind = {});
    // Prints the active sheet through the print dialog.
    void printSheet();
    void afterHistory(const UndoInfo& info);
    // Starts renaming the active sheet's tab.
    void startRenameSheet();
    // A sheet name typed into a tab: validated, then applied as an undoable rename. Gives the
    // problem shown to the user, if any.
    std::optional<QString> renameSheetTo(Sheet& sheet, const QString& text);

    // ---- GridServices ------------------------------------------------------------------------
    void selectionChanged() override;
    void viewChanged() override;
    std::optional<QString> commitCell(int32_t r, int32_t c, const QString& text) override;
    void fillDone(const Rect& src, FillDir dir, int64_t count) override;
    void moveDone(const Rect& src, int32_t r, int32_t c, bool copy) override;
    void contextMenu(QPoint windowPos, ContextKind kind) override;
    void filterButton(int32_t col, const QRect& button) override;
    QStringList definedNames() const override;
    std::optional<ClipboardMark> clipboardRect() const override;
    bool painterActive() const override;
    void painterApply(const Rect& rect) override;
    void editStateChanged() override;
    QFont editorFont(int32_t r, int32_t c) const override;
    QString editorText(int32_t r, int32_t c) const override;
    void message(const QString& text) override;
    void clearSelection() override;

    // Every key pressed in the window comes here first; true when it was consumed.
    bool onKeyDown(QKeyEvent* event);
    // The window asks to close: true when it may.
    bool confirmClose();
    // Whether a cell edit is open, in the cell or in the formula bar.
    bool formulaEditing() const noexcept;
    CellEditor& editor() const noexcept;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyLookToChrome();
    void saveLook();
    void buildChrome();
    void wireFormulaBar();
    void wireSheetBar();
    void wireStatusBar();
    void wireRibbon();
    void onWorkbookChange();
    void bindWorkbook(int active);
    void refreshNameBox();
    void refreshFormulaBar();
    void computeStats();
    void showNameMenu();
    void showTabMenu(QPoint globalPos);
    void goToText(const QString& text);
    static bool isTextField(const QWidget* widget);

    const Host& host_;
    std::unique_ptr<HostRunner> ownRunner_;
    std::unique_ptr<FileFlow> files_;
    std::unique_ptr<PrintJob> printJob_;
    Backstage* backstage_ = nullptr;
    std::unique_ptr<Workbook> wb_;
    std::unique_ptr<CfEngine> cf_;
    MainWindow* window_ = nullptr;
    TitleBar* titleBar_ = nullptr;
    FormulaBar* formulaBar_ = nullptr;
    SheetBar* sheetBar_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    GridWidget* grid_ = nullptr;
    QWidget* ribbonSlot_ = nullptr;
    Wallpaper* wallpaper_ = nullptr;
    ThemeStudio* studio_ = nullptr;
    QImage lookImage_;
    Ribbon* ribbon_ = nullptr;

    bool refreshQueued_ = false;
    int refreshCount_ = 0;
    QTimer* statsTimer_ = nullptr;
    QTimer* lookSaveTimer_ = nullptr;
    QString tabsStamp_;
};

}  // namespace cellora
