/*
 * Connects a line edit to the ribbon's search index. Text changes run searchCommands and show the
 * hits as a menu under the box. An event filter on the box turns Return, Up, Down and Escape into
 * running, marking or leaving. results_ holds pointers into index_, which is kept by reference, so
 * the index must outlive this object and must not reallocate while results exist. marked_ stays -1
 * until Up or Down picks a row.
 */
#include "shell/ribbon/command_search.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "shell/widgets/menu.h"
#include "shell/widgets/menu_row.h"

namespace cellora {

std::vector<const SearchEntry*> searchCommands(const std::vector<SearchEntry>& index,
                                               const QString& text, std::size_t limit) {
    std::vector<const SearchEntry*> out;
    // For example, "  BOLD " becomes "bold" and matches the label "Bold".
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty()) return out;
    for (const SearchEntry& entry : index) {
        // The limit is checked before each entry, so the result holds the first `limit` hits in
        // index order.
        if (out.size() >= limit) break;
        if (entry.label.toLower().contains(needle)) out.push_back(&entry);
    }
    return out;
}

CommandSearch::CommandSearch(QLineEdit& box, const std::vector<SearchEntry>& index,
                             std::function<void()> leave)
    : QObject(&box), box_(box), index_(index), leave_(std::move(leave)) {
    connect(&box_, &QLineEdit::textChanged, this, &CommandSearch::onText);
    box_.installEventFilter(this);
}

void CommandSearch::onText(const QString& text) {
    // Text that is empty or only spaces leaves the results and the menu as they were; this is the
    // path taken when runEntry clears the box.
    if (text.trimmed().isEmpty()) return;
    results_ = searchCommands(index_, text);
    marked_ = -1;
    std::vector<MenuItem> items;
    for (const SearchEntry* entry : results_) {
        MenuItem item;
        item.label = entry->label;
        if (entry->control) item.icon = entry->control->icon;
        item.cmd = [this, entry] { runEntry(entry); };
        items.push_back(std::move(item));
    }
    // With no hits the only item is a disabled placeholder, and results_ stays empty, so Enter
    // runs nothing.
    if (items.empty()) {
        MenuItem none;
        none.label = QStringLiteral("No commands found");
        none.disabled = true;
        items.push_back(std::move(none));
    }
    showMenuBelow(&box_, std::move(items));
}

void CommandSearch::mark(int row) {
    // Does nothing unless there are results and a menu is open. The clamp keeps the mark in range:
    // Up from -1 gives 0, and Down from the last of 3 results stays at 2.
    if (results_.empty() || !menusOpen(&box_)) return;
    marked_ = std::clamp(row, 0, int(results_.size()) - 1);
    const std::vector<QWidget*> open = openMenus(box_.window());
    if (open.empty()) return;
    int i = 0;
    // Rows are highlighted by their position in the first open menu, which is taken to follow
    // results_ in order.
    for (MenuRow* r : open.front()->findChildren<MenuRow*>()) r->setHighlighted(i++ == marked_);
}

void CommandSearch::runEntry(const SearchEntry* entry) {
    // The state is reset before the box is cleared; the cleared text then reaches onText, which
    // returns at once.
    results_.clear();
    marked_ = -1;
    // An empty text searches nothing, so the box clears with its signals on: the box's own
    // clear button hears of it and goes.
    box_.clear();
    if (leave_) leave_();
    // leave runs before the command, so the keyboard is already back on the sheet when the command
    // runs.
    if (entry->run) entry->run();
}

bool CommandSearch::runChosen() {
    if (results_.empty()) return false;
    // A mark of -1 picks the first result.
    const SearchEntry* entry = results_[std::size_t(std::max(0, marked_))];
    closeMenus(box_.window());
    runEntry(entry);
    return true;
}

bool CommandSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &box_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return is swallowed even when the box holds no text.
            if (!box_.text().trimmed().isEmpty()) runChosen();
            return true;
        case Qt::Key_Down:
            mark(marked_ + 1);
            return true;
        case Qt::Key_Up:
            mark(marked_ - 1);
            return true;
        case Qt::Key_Escape:
            // An open list takes Escape itself; with none, the box gives the keyboard back.
            box_.clear();
            results_.clear();
            if (leave_) leave_();
            return true;
        // All other keys go on to the box as typing.
        default:
            return false;
    }
}

}  // namespace cellora
