/*
 * Collects formulas in batches of BatchSize and parses them on one helper thread, started the
 * first time a batch fills, while loading goes on. Both threads share queue_, parsed_, busy_ and
 * stopping_ under mutex_. The helper returns each batch to parsed_ rather than dropping it, so the
 * handles are released on the loading thread, in finish(). finish() must be called on the loading
 * thread once loading is done.
 */
#include "io/xlsx_parse_ahead.h"

#include "formula/parser.h"

namespace cellora {

ParseAhead::~ParseAhead() {
    stopHelper();
}

void ParseAhead::parse(const Batch& batch) noexcept {
    for (const FormulaRef& f : batch) {
        try {
            f->setAst(parseFormula(f->text()));
        } catch (const FormulaSyntaxError&) {
            f->setAst(nullptr);  // unparsable, as Formula::ast() would record it
        } catch (...) {
            // Anything else is met again, and reported, when the formula is first needed.
        }
    }
}

void ParseAhead::add(const FormulaRef& formula) {
    batch_.push_back(formula);
    if (batch_.size() < BatchSize) return;
    std::unique_lock lock(mutex_);
    if (!tried_) {
        tried_ = true;
        // A reported count of one means there is no second core to gain from; zero, meaning the
        // count is unknown, still tries.
        if (std::thread::hardware_concurrency() != 1) {
            try {
                helper_ = std::thread(&ParseAhead::helperLoop, this);
            } catch (const std::exception&) {
                // No helper: the formulas are parsed when first needed, as without one.
            }
        }
    }
    // With no helper, the full batch is dropped unparsed; those formulas are parsed when first
    // needed.
    if (!helper_.joinable()) {
        batch_.clear();
        return;
    }
    queue_.push_back(std::move(batch_));
    batch_ = Batch();
    batch_.reserve(BatchSize);
    lock.unlock();
    work_.notify_one();
}

void ParseAhead::helperLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // The queue is empty here only once stopping_ is set, so the loop ends; while stopping,
        // the helper still takes any queued batch first.
        if (queue_.empty()) return;
        Batch batch = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        parse(batch);
        lock.lock();
        busy_ = false;
        parsed_.push_back(std::move(batch));
        idle_.notify_all();
    }
}

void ParseAhead::finish() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
        Batch batch = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        parse(batch);
        lock.lock();
        parsed_.push_back(std::move(batch));
    }
    // A batch the helper took before the loop above drained the queue may still be in parse; its
    // handles must be back in parsed_ before they are cleared.
    idle_.wait(lock, [&] { return !busy_; });
    lock.unlock();
    stopHelper();
    parsed_.clear();
    batch_.clear();
}

void ParseAhead::stopHelper() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Clearing the queue makes the helper's next wake-up end its loop instead of taking more
        // work.
        queue_.clear();
    }
    work_.notify_all();
    if (helper_.joinable()) helper_.join();
}

}  // namespace cellora
