#pragma once
// Formulas parsed on a helper thread while the sheets are still being read, so that the
// dependency index built after the load finds them parsed (Formula::setAst) instead of parsing
// them one by one on the loading thread.
//
// Threads: the helper only reads each formula's text and stores its parse; the handles (and so
// the reference counts, which are not atomic) are made, moved and released on the loading
// thread alone. parseFormula keeps no shared state, so two threads may parse at once.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/cell_record.h"

namespace cellora {

class ParseAhead {
  public:
    ParseAhead() = default;
    ~ParseAhead();
    ParseAhead(const ParseAhead&) = delete;
    ParseAhead& operator=(const ParseAhead&) = delete;

    void add(const FormulaRef& formula);
    // Parses what is still waiting on this thread too, waits for the helper and lets go of the
    // handles. Formulas of a small load are left to be parsed when first needed.
    void finish();

  private:
    using Batch = std::vector<FormulaRef>;
    static constexpr std::size_t BatchSize = 256;
    static void parse(const Batch& batch) noexcept;
    void helperLoop();
    void stopHelper();

    Batch batch_;
    std::mutex mutex_;
    std::condition_variable work_, idle_;
    std::deque<Batch> queue_;
    std::vector<Batch> parsed_;  // released on this thread, in finish()
    bool busy_ = false;          // the helper is parsing a batch
    bool stopping_ = false;
    bool tried_ = false;
    std::thread helper_;
};

}  // namespace cellora
