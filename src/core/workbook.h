#pragma once
// The workbook store: sheets, the style table, defined names, and the cell setters through
// which every undoable write passes (journalling, formula registration, recalculation queue).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/sheet.h"
#include "core/style.h"
#include "core/transaction.h"

namespace cellora {

class DependencyGraph;

struct NameRecord {
    std::u16string name;           // as the user typed it
    std::u16string refers;         // formula text without "="
    std::optional<int32_t> scope;  // sheet id; absent for a workbook-wide name
    friend bool operator==(const NameRecord&, const NameRecord&) = default;
};

// A write refused because it would change some cells of an array formula and not the others:
// typing into one of its cells, pasting, filling, clearing or replacing over part of it, a sort
// or a shift of cells through it, rows or columns inserted or deleted through its middle.
class ArrayEditError : public std::runtime_error {
  public:
    ArrayEditError() : std::runtime_error("You can't change part of an array.") {}
};

// The most cells the array formulas of one sheet may own together: each is a record and a node
// of the dependency index, and a file names a million of them in a few bytes.
inline constexpr int64_t MaxArrayCells = 1048576;

// "sales" for a workbook-wide name, "3!sales" for one scoped to sheet 3.
std::u16string nameKey(std::u16string_view name, std::optional<int32_t> scope);

class Workbook {
  public:
    Workbook();  // one sheet "Sheet1"
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Sheets, in tab order. Deleted sheets stay known by id so that undo can bring them back.
    const std::vector<Sheet*>& sheets() const noexcept { return sheets_; }
    std::vector<Sheet*>& sheetList() noexcept { return sheets_; }
    Sheet* sheetByName(std::u16string_view name) const;
    Sheet* sheetById(int32_t id) const;
    int32_t sheetIndex(const Sheet* sheet) const;
    Sheet& addSheet(std::optional<std::u16string> name = std::nullopt,
                    std::optional<std::size_t> index = std::nullopt);
    std::u16string uniqueSheetName(std::u16string_view base, const Sheet* except = nullptr) const;
    // The first of `base`, "base (2)", "base (3)", ... (each cut to 31 units) that `taken` lets
    // through; uniqueSheetName asks the sheet list, callers renaming many sheets keep a set.
    static std::u16string firstFreeSheetName(std::u16string_view base,
                                             const std::function<bool(std::u16string_view)>& taken);
    int32_t nextSheetId() const noexcept { return nextSheetId_; }

    // Defined names.
    const NameRecord* getName(std::u16string_view name, const Sheet* sheet = nullptr) const;
    void setName(std::u16string_view name, std::u16string_view refers,
                 std::optional<int32_t> scope = std::nullopt);
    bool deleteName(std::u16string_view name, std::optional<int32_t> scope = std::nullopt);
    // In the order they were defined.
    std::vector<NameRecord> names() const;
    void replaceNames(std::vector<NameRecord> names);
    // The parse of a name's definition, cached; null when it does not parse.
    FormulaAst nameAst(const NameRecord& record) const;

    // Styles.
    StyleTable& styles() noexcept { return styles_; }
    const StyleTable& styles() const noexcept { return styles_; }
    StyleId styleIndex(const StyleRecord& style) { return styles_.intern(style); }
    const StyleRecord& styleOf(std::optional<StyleId> index) const noexcept {
        return styles_.get(index);
    }
    StyleId patchStyle(std::optional<StyleId> index, const StylePatch& patch) {
        return styles_.patch(index, patch);
    }

    // Cells.
    const CellRecord* getCell(const Sheet& sheet, int32_t r, int32_t c) const noexcept {
        return sheet.get(r, c);
    }
    Value getValue(const Sheet& sheet, int32_t r, int32_t c) const;
    void setCell(Sheet& sheet, int32_t r, int32_t c, std::optional<CellRecord> rec);
    void setValue(Sheet& sheet, int32_t r, int32_t c, Value v,
                  std::optional<std::u16string_view> formula = std::nullopt);
    void setStyle(Sheet& sheet, int32_t r, int32_t c, StyleId style);
    void clearCell(Sheet& sheet, int32_t r, int32_t c, bool keepStyle = true);
    // The raw write used by setCell and by undo: no journal, no queue.
    void putRaw(Sheet& sheet, CellKey k, std::optional<CellRecord> rec);

    // Array formulas. The cells of one change only together: a write through the setters that
    // would leave part of an array changed, or a new one partly written, is refused with
    // ArrayEditError, at once outside a transaction, else when the outermost transaction
    // commits, which first puts back everything the transaction did. Clearing or replacing the
    // whole rectangle is a change of all of it; restyling its cells is no change. A record
    // copied out of an array to a cell outside its rectangle is stored as an ordinary formula.
    //
    // The array formula owning (r, c), or null.
    const Formula* arrayAt(const Sheet& sheet, int32_t r, int32_t c) const noexcept;
    // Every array formula of the sheet (each knows its rectangle), in no particular order.
    std::vector<FormulaRef> arrays(const Sheet& sheet) const;
    // Throws ArrayEditError when `area` covers part of an array formula of the sheet but not
    // all of it: for operations that move cells without the setters.
    void refusePartOfArray(const Sheet& sheet, const Rect& area) const;
    // Enters `text` as one array formula over `rect`, each cell keeping its style, in a
    // transaction labelled "Typing" (nested in the caller's when one is open).
    void setArrayFormula(Sheet& sheet, const Rect& rect, std::u16string_view text);
    // Writes (r, c), a cell of an array formula, as a cell of the same rectangle with the formula
    // `text`. Within one transaction every cell so written from one array shares one new
    // formula: a replace over all of the array changes it, over some of its cells is refused.
    void rewriteArrayCell(Sheet& sheet, int32_t r, int32_t c, std::u16string_view text);

    // Counters. Caches of derived data (lookup indexes, rule statistics) key on these.
    // A serial unique to this workbook in the process, never reused.
    uint64_t serial() const noexcept { return serial_; }
    uint64_t dataVersion() const noexcept { return dataVersion_; }
    // Rises at the start of every ordered evaluation: formula values may change there without a
    // cell write (volatile functions), so a cache of cell values is good for one pass at most.
    uint64_t calcGeneration() const noexcept { return calcGeneration_; }
    void bumpCalcGeneration() noexcept { ++calcGeneration_; }
    void bumpDataVersion() noexcept { ++dataVersion_; }
    // Counts computed values written over values an undo snapshot shares: a snapshot taken
    // before the count last moved no longer holds a consistent set of results.
    void noteSharedValueWrite() noexcept { ++sharedValueWrites_; }
    int64_t takeRuleId() noexcept { return nextRuleId_++; }
    int64_t nextRuleId() const noexcept { return nextRuleId_; }
    void setNextRuleId(int64_t id) noexcept { nextRuleId_ = id; }

    // Transactions: every user change is one labelled bracket and at most one undo entry.
    // Writes inside are journalled and recalculation waits for the outermost commit.
    Transaction* transaction() noexcept { return tx_.get(); }
    void begin(std::u16string_view label, bool snapshot = false);
    void commit();
    // Runs the action inside a transaction and commits whether it returns or throws.
    template <typename Action>
    auto transact(std::u16string_view label, Action&& action, bool snapshot = false);

    // History.
    void pushUndo(UndoEntry entry);
    bool canUndo() const noexcept { return !undoStack_.empty(); }
    bool canRedo() const noexcept { return !redoStack_.empty(); }
    std::optional<std::u16string> undoLabel() const;
    std::optional<std::u16string> redoLabel() const;
    // Apply the top entry; the entry's label, sheet and area tell the view where to look.
    std::optional<UndoInfo> undo();
    std::optional<UndoInfo> redo();
    void clearHistory();
    const std::vector<UndoEntry>& undoStack() const noexcept { return undoStack_; }
    std::shared_ptr<WorkbookSnapshot> snapshot() const;
    void restore(const WorkbookSnapshot& s);

    // Recalculation. Writes queue their cells; flush runs what is due unless a transaction is
    // open. Callers that change formulas wholesale rebuild the index and recalculate fully.
    const std::vector<GlobalKey>& pending() const noexcept { return pending_; }
    void queue(GlobalKey g) { pending_.push_back(g); }
    void markBoundsStale(int32_t sheetId) { boundsStale_.insert(sheetId); }
    void flush();
    void rebuildDeps();
    void recalcAll();
    void requestFullRecalc();
    bool autoCalc() const noexcept;
    // Every formula holds its result: calculation is automatic and nothing waits for it.
    bool resultsCurrent() const noexcept;
    // Switching back to automatic calculation recalculates everything.
    void setAutoCalc(bool on);
    DependencyGraph& graph() noexcept { return *graph_; }

    std::function<void()> onChange;

  private:
    // Closes a level of the open transaction; the outermost level pushes its undo entry. With
    // `refuse`, a transaction that leaves part of an array changed is put back and refused;
    // without it (an action that failed) it is put back quietly, its own failure going on.
    void closeTransaction(bool refuse);
    void noteArrayWrite(const Sheet& sheet, const Formula* was, const Formula* now);
    bool leavesPartOfArray(const Transaction& tx) const;
    void rollBack(Transaction& tx);
    void registerFormula(GlobalKey g, const Sheet& sheet, const CellRecord& rec);
    void unregisterFormula(GlobalKey g);
    void reindexNames();

    std::vector<Sheet*> sheets_;
    std::map<int32_t, std::unique_ptr<Sheet>> sheetsById_;
    // Sheet names, folded, to their place in `sheets_`: a memo of the list, which every
    // sheet-qualified reference asks, so that a workbook of thousands of sheets naming one
    // another is not walked once for each. Names change along many paths (renames, undo,
    // readers) without telling the workbook, so a hit is checked against the list, a stale
    // memo is made again, and a miss still walks the list to be sure.
    mutable std::unordered_map<std::u16string, std::size_t> sheetMemo_;
    mutable std::size_t sheetMemoOf_ = 0;  // the list's length when the memo was made
    int32_t nextSheetId_ = 1;
    StyleTable styles_;
    std::vector<std::pair<std::u16string, NameRecord>> names_;  // key, record; definition order
    std::unordered_map<std::u16string, std::size_t> nameIndex_;
    mutable std::unordered_map<std::u16string, FormulaAst> nameAstCache_;
    int64_t nextRuleId_ = 1;
    uint64_t serial_;
    uint64_t dataVersion_ = 0;
    uint64_t calcGeneration_ = 0;
    uint64_t sharedValueWrites_ = 0;
    void swap(UndoEntry& entry);
    void notifyChange() {
        if (onChange) onChange();
    }

    std::unique_ptr<Transaction> tx_;
    std::vector<UndoEntry> undoStack_;
    std::vector<UndoEntry> redoStack_;
    std::vector<GlobalKey> pending_;
    std::unordered_set<int32_t> boundsStale_;
    std::unique_ptr<DependencyGraph> graph_;
};

template <typename Action>
auto Workbook::transact(std::u16string_view label, Action&& action, bool snapshot) {
    begin(label, snapshot);
    // Closes the transaction behind an action that failed, without a failure of its own while
    // the action's is on its way.
    struct Closer {
        Workbook& wb;
        bool armed = true;
        ~Closer() {
            if (armed) wb.closeTransaction(false);
        }
    } closer{*this};
    if constexpr (std::is_void_v<std::invoke_result_t<Action&>>) {
        action();
        closer.armed = false;
        commit();
    } else {
        auto result = action();
        closer.armed = false;
        commit();
        return result;
    }
}

// Sheet names.
std::u16string truncateUnits(std::u16string_view text, std::size_t n);
std::u16string sanitizeSheetName(std::u16string_view text);
// The message for a name the user typed for a sheet, or nothing when it is acceptable.
std::optional<std::u16string> sheetNameProblem(const Workbook& wb, std::u16string_view name,
                                               const Sheet* except);
bool isValidDefinedName(std::u16string_view name);

}  // namespace cellora
