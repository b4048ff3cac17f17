// The AutoFilter drop-down. It lists what the engine's filterValues gives (displayed texts,
// already in the drop-down's order) and changes the filter only through the engine's
// setFilterCriterion; the sort entries go through the controller's sort.

#include "shell/widgets/filter_menu.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/sheet.h"
#include "core/workbook.h"
#include "format/number_format.h"
#include "shell/widgets/menu.h"
#include "shell/widgets/menu_row.h"
#include "shell/widgets/push_button.h"
#include "shell/widgets/ui_colors.h"
#include "tools/autofilter.h"

namespace cellora {

namespace {

// The panel's fixed width is PanelWidth less FrameInset on both sides, 230 - 2 × 5 = 220.
// FrameInset matches the 1 + PopupSpace margin that showPopupUnder puts around a panel, so the
// whole pop-up comes out 230 wide.
constexpr int PanelWidth = 230;
constexpr int FrameInset = 5;  // the pop-up's border and inner space on each side
// relist lists at most this many matches. Any further ones are only counted, for the "more not
// shown" note.
constexpr int MaxListed = 1000;
// The list's height is clamped between one row plus 4 and this value. For example, 3 rows give 3 ×
// 20 + 4 = 64, while 20 rows would give 404 and are clamped to 200, so the list scrolls.
constexpr int ListMaxHeight = 200;
constexpr int ListRowHeight = 20;

// Engine texts are UTF-16 strings; this turns them into QString for display and search.
QString qs(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// Keys typed here stay here: the field claims every shortcut and stops every key it is given.
class SearchField : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    // Accepting ShortcutOverride makes Qt deliver the key to the field as a key press instead of
    // firing a window shortcut. Returning true ends the event's handling here.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }
    // Accepting after the base handler catches keys the line edit itself left ignored. Those keys
    // would otherwise travel on to the panel and the window.
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        event->accept();
    }
};

// "(Select All)": a click ticks all unless all are ticked; the partly-ticked state is only shown.
class SelectAllBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    // From Checked the box goes to Unchecked; from Unchecked or PartiallyChecked it goes to
    // Checked. The clicked signal then reaches tickAll, which reads this new state.
    void nextCheckState() override {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

// The texts with their check boxes. A click anywhere on a row toggles it, as on a label.
class ValueList : public QListWidget {
  public:
    // There is no selection and no focus, so rows only carry check states and the keyboard stays
    // in the search field. Uniform sizes fit because every item gets the same size hint.
    explicit ValueList(QWidget* parent) : QListWidget(parent) {
        setSelectionMode(QAbstractItemView::NoSelection);
        setUniformItemSizes(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    // A left press only records the row under the pointer. Because the left button never reaches
    // the base class, the view's own check-box handling cannot toggle the row a second time.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QListWidget::mousePressEvent(event);
        pressed_ = itemAt(event->position().toPoint());
        event->accept();
    }
    // The row toggles only when the release lands on the row that was pressed, so dragging off a
    // row cancels the click. Changing the check state emits itemChanged, which reaches ticked.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QListWidget::mouseReleaseEvent(event);
        QListWidgetItem* item = itemAt(event->position().toPoint());
        if (item != nullptr && item == pressed_) {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        pressed_ = nullptr;
        event->accept();
    }
    // Qt sends press, release, double-click, release. Treating the double-click as a press lets
    // the second release toggle the row again, so a fast double click toggles twice.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

  private:
    QListWidgetItem* pressed_ = nullptr;
};

// Ticks edit only the working set allowed_. OK commits it through setFilterCriterion, while Cancel
// closes the panel and drops it.
class FilterPanel : public QWidget {
  public:
    FilterPanel(QWidget* window, const FilterMenuContext& context, int32_t col)
        : window_(window), context_(context), col_(col) {
        Sheet& sheet = *context.sheet;
        const FilterState& filter = *sheet.filter;
        // values_ keeps the engine's order. lower_ holds the lowercased texts at the same indices,
        // for case-insensitive search.
        values_ = filterValues(*context.wb, sheet, col);
        lower_.reserve(values_.size());
        for (const FilterValue& v : values_) lower_.push_back(qs(v.text).toLower());
        // filter.cols maps a column to its set of allowed texts; a column with no entry is
        // unfiltered. In that case every value starts allowed, so every box starts ticked, and the
        // "Clear Filter" entry is disabled.
        const auto criterion = filter.cols.find(col);
        const bool filtered = criterion != filter.cols.end();
        if (filtered) {
            allowed_ = criterion->second;
        } else {
            for (const FilterValue& v : values_) allowed_.insert(v.text);
        }

        setFixedWidth(PanelWidth - 2 * FrameInset);
        setFont(uiFont());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        addEntry(column, QStringLiteral("Sort A to Z"), QStringLiteral("sort"), false,
                 [this] { sort(true); });
        addEntry(column, QStringLiteral("Sort Z to A"), QStringLiteral("sort"), false,
                 [this] { sort(false); });
        column->addWidget(new MenuSeparator(this));
        addEntry(column, QStringLiteral("Clear Filter From \"%1\"").arg(columnName()),
                 QStringLiteral("filter"), !filtered, [this] { clearColumn(); });
        column->addWidget(new MenuSeparator(this));
        column->addSpacing(2);

        search_ = new SearchField(this);
        search_->setPlaceholderText(QStringLiteral("Search"));
        search_->setMinimumHeight(24);
        // Each edit of the search text rebuilds the list from values_.
        QObject::connect(search_, &QLineEdit::textChanged, this, [this] { relist(); });
        column->addWidget(search_);
        column->addSpacing(4);

        selectAll_ = new SelectAllBox(QStringLiteral("(Select All)"), this);
        selectAll_->setMinimumHeight(ListRowHeight + 2);
        // Only clicked is used, so the programmatic setCheckState calls in showSelectAll never
        // reach tickAll (they are signal-blocked as well).
        QObject::connect(selectAll_, &QAbstractButton::clicked, this, [this] { tickAll(); });
        column->addWidget(selectAll_);

        list_ = new ValueList(this);
        // itemChanged fires on check-state changes. relist and tickAll block it while they set
        // states themselves.
        QObject::connect(list_, &QListWidget::itemChanged, this,
                         [this](QListWidgetItem* item) { ticked(item); });
        column->addWidget(list_);

        more_ = new QLabel(this);
        more_->setTextFormat(Qt::PlainText);
        more_->setWordWrap(true);
        more_->setContentsMargins(0, 4, 0, 0);
        column->addWidget(more_);

        column->addSpacing(8);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        auto* ok = new PushButton(QStringLiteral("OK"), true, this);
        auto* cancel = new PushButton(QStringLiteral("Cancel"), false, this);
        QObject::connect(ok, &QAbstractButton::clicked, this, [this] { accept(); });
        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { closeMenus(window_); });
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        column->addLayout(buttons);

        // These two calls come last because relist needs list_, more_ and selectAll_ to exist
        // already.
        applyColours();
        relist();
    }

    // showFilterMenu calls this after the pop-up is shown, so typing goes straight to the search
    // field.
    void focusSearch() { search_->setFocus(Qt::PopupFocusReason); }

  private:
    void addEntry(QVBoxLayout* column, const QString& label, const QString& icon, bool disabled,
                  std::function<void()> action) {
        // The fields are label, icon, no shortcut, not checked, disabled, and no submenu, in that
        // order.
        auto* row = new MenuRow({label, icon, {}, false, disabled, false}, this);
        row->clicked = [action = std::move(action)](MenuRow*) { action(); };
        column->addWidget(row);
    }

    // The header is the displayed text of the filter rectangle's first row (r1) in this column. A
    // blank header falls back to the column letters, for example "Column C".
    QString columnName() const {
        const Sheet& sheet = *context_.sheet;
        const std::u16string header =
            displayText(*context_.wb, sheet.get(sheet.filter->rect.r1, col_));
        if (!header.empty()) return qs(header);
        return QStringLiteral("Column ") + qs(columnLetters(col_));
    }

    void applyColours() {
        setPalette(uiPalette());
        QPalette muted = uiPalette();
        muted.setColor(QPalette::WindowText, uiColors().muted);
        more_->setPalette(muted);
    }

    // The list shows the texts containing the search text, at most 1,000 of them.
    void relist() {
        // Both sides are lowercased, so the search ignores case. An empty search matches every
        // value.
        const QString needle = search_->text().toLower();
        shown_.clear();
        // matching counts every match, while shown_ keeps only the first 1,000 indices. For
        // example, 2,500 matches list 1,000 rows and report "1,500 more not shown".
        std::size_t matching = 0;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (!needle.isEmpty() && !lower_[i].contains(needle)) continue;
            ++matching;
            if (shown_.size() < MaxListed) shown_.push_back(i);
        }
        // The blocker keeps the items' initial check states from being taken as user ticks in
        // ticked.
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (std::size_t i : shown_) {
            const std::u16string& text = values_[i].text;
            // A blank text is shown as "(Blanks)", but allowed_ stays keyed by the empty string.
            auto* item = new QListWidgetItem(text.empty() ? QStringLiteral("(Blanks)") : qs(text));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // Tick states are read from allowed_, so they survive a change of search. Values
            // filtered out of the list keep their state.
            item->setCheckState(allowed_.count(text) ? Qt::Checked : Qt::Unchecked);
            // The item stores its index into values_, not its row, so textOf still works whatever
            // subset is listed.
            item->setData(Qt::UserRole, static_cast<qulonglong>(i));
            item->setSizeHint(QSize(0, ListRowHeight));
            list_->addItem(item);
        }
        list_->setFixedHeight(std::clamp(static_cast<int>(shown_.size()) * ListRowHeight + 4,
                                         ListRowHeight + 4, ListMaxHeight));

        const std::size_t hidden = matching - shown_.size();
        more_->setVisible(hidden > 0);
        if (hidden > 0) {
            // The fixed US English locale gives comma grouping, for example 1500 becomes "1,500",
            // whatever the system locale is.
            more_->setText(QLocale(QLocale::English, QLocale::UnitedStates)
                               .toString(static_cast<qulonglong>(hidden)) +
                           QStringLiteral(" more not shown. Use search to narrow the list."));
        }
        showSelectAll();
    }

    const std::u16string& textOf(const QListWidgetItem* item) const {
        return values_[item->data(Qt::UserRole).toULongLong()].text;
    }

    void ticked(QListWidgetItem* item) {
        if (item->checkState() == Qt::Checked) {
            allowed_.insert(textOf(item));
        } else {
            allowed_.erase(textOf(item));
        }
        showSelectAll();
    }

    // Only listed rows count. For example, 3 of 5 ticked shows partial, 0 ticked (or an empty
    // list) shows unticked, and all ticked shows ticked. Setting PartiallyChecked makes a
    // QCheckBox tristate, so the other branch turns tristate off again.
    void showSelectAll() {
        int ticked = 0;
        for (int i = 0; i < list_->count(); ++i) {
            if (list_->item(i)->checkState() == Qt::Checked) ++ticked;
        }
        const QSignalBlocker quiet(selectAll_);
        if (ticked > 0 && ticked < list_->count()) {
            selectAll_->setCheckState(Qt::PartiallyChecked);
        } else {
            selectAll_->setTristate(false);
            selectAll_->setCheckState(ticked > 0 ? Qt::Checked : Qt::Unchecked);
        }
    }

    // The box's state has already been advanced by nextCheckState, and it is applied to listed
    // rows only. Values hidden by the search or beyond 1,000 keep their state. With signals
    // blocked, ticked is not called, so allowed_ is updated here directly.
    void tickAll() {
        const bool on = selectAll_->checkState() == Qt::Checked;
        {
            const QSignalBlocker quiet(list_);
            for (int i = 0; i < list_->count(); ++i) {
                QListWidgetItem* item = list_->item(i);
                item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
                if (on) {
                    allowed_.insert(textOf(item));
                } else {
                    allowed_.erase(textOf(item));
                }
            }
        }
        showSelectAll();
    }

    // Everything the actions need is taken before the panel closes (it goes once they return).
    void sort(bool ascending) {
        const FilterMenuContext context = context_;
        const int32_t col = col_;
        closeMenus(window_);
        // When the controller supplies sort, only that runs and changed is not called here.
        // Otherwise the engine's sortFilterColumn runs, followed by changed.
        if (context.sort) {
            context.sort(col, ascending);
            return;
        }
        sortFilterColumn(*context.wb, *context.sheet, col, ascending);
        if (context.changed) context.changed();
    }

    void clearColumn() {
        const FilterMenuContext context = context_;
        const int32_t col = col_;
        closeMenus(window_);
        // nullopt removes this column's criterion.
        setFilterCriterion(*context.wb, *context.sheet, col, std::nullopt);
        if (context.changed) context.changed();
    }

    void accept() {
        // When every value is allowed, criterion stays nullopt and the column's filter is cleared
        // rather than set to a list of all texts. An empty values_ also counts as everything. With
        // nothing ticked, the criterion is an empty set.
        const bool everything = std::all_of(values_.begin(), values_.end(), [this](const auto& v) {
            return allowed_.count(v.text) > 0;
        });
        std::optional<std::set<std::u16string>> criterion;
        if (!everything) criterion = allowed_;
        const FilterMenuContext context = context_;
        const int32_t col = col_;
        closeMenus(window_);
        setFilterCriterion(*context.wb, *context.sheet, col, std::move(criterion));
        if (context.changed) context.changed();
    }

    QWidget* window_;
    FilterMenuContext context_;
    int32_t col_;
    std::vector<FilterValue> values_;
    std::vector<QString> lower_;
    // allowed_ is keyed by text, so it covers values that are not currently listed.
    std::set<std::u16string> allowed_;
    // shown_ holds indices into values_, in list order.
    std::vector<std::size_t> shown_;
    SearchField* search_ = nullptr;
    SelectAllBox* selectAll_ = nullptr;
    ValueList* list_ = nullptr;
    QLabel* more_ = nullptr;
};

}  // namespace

// The function returns without building a panel when the context lacks a workbook or sheet, or the
// sheet has no filter. showPopupUnder closes any open menus, reparents the panel into a frame and
// aligns it to the button's right edge.
void showFilterMenu(QWidget* window, const FilterMenuContext& context, int32_t col,
                    const QRect& button) {
    if (context.wb == nullptr || context.sheet == nullptr || !context.sheet->filter) return;
    auto* panel = new FilterPanel(window, context, col);
    showPopupUnder(window, button, panel, true);
    panel->focusSearch();
}

}  // namespace cellora
