#pragma once
// The command search box of the title bar. Every change of its text lists, in a menu under the
// box, the first ten ribbon commands whose label contains the text (case ignored), or the one
// disabled entry "No commands found"; the focus stays in the box so typing goes on. Up and Down
// move through the results, Enter runs the marked one (the first when none is marked), a click
// runs the one clicked, and Escape closes the list, then returns to the sheet.

#include <QObject>
#include <QPointer>
#include <vector>

#include "shell/ribbon/ribbon.h"

class QLineEdit;

namespace cellora {

// The entries of `index` whose label contains `text` (trimmed, case ignored), at most `limit`,
// in the index's order. Nothing for an empty text.
std::vector<const SearchEntry*> searchCommands(const std::vector<SearchEntry>& index,
                                               const QString& text, std::size_t limit = 10);

class CommandSearch : public QObject {
    Q_OBJECT
  public:
    // `leave` gives the keyboard back to the sheet.
    CommandSearch(QLineEdit& box, const std::vector<SearchEntry>& index,
                  std::function<void()> leave);

    const std::vector<const SearchEntry*>& results() const noexcept { return results_; }
    int marked() const noexcept { return marked_; }
    // Runs the marked result, or the first; false when there is none.
    bool runChosen();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onText(const QString& text);
    void mark(int row);
    void runEntry(const SearchEntry* entry);

    QLineEdit& box_;
    const std::vector<SearchEntry>& index_;
    std::function<void()> leave_;
    std::vector<const SearchEntry*> results_;
    int marked_ = -1;
};

}  // namespace cellora
