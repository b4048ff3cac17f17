/*
 * Inflates one ZIP entry on a helper thread that runs run() and keeps up to Ahead finished pieces
 * in ready_, while read() takes them from the front on the reader's thread. Used buffers go back
 * through spare_, and drained_ wakes the helper when room opens; filled_ wakes the reader when a
 * piece is ready or the helper has finished. An error or the entry's end is recorded only after
 * the helper's last buffer is queued. If the thread cannot be started, read() calls the
 * ZipPieceReader directly.
 */
#include "io/zip/inflate_ahead.h"

namespace cellora {

InflateAhead::InflateAhead(const ZipStream& stream, std::size_t piece)
    : reader_(stream), piece_(piece) {
    try {
        helper_ = std::thread(&InflateAhead::run, this);
    } catch (const std::exception&) {
        // No helper: read() inflates each piece itself, as without one.
    }
}

InflateAhead::~InflateAhead() {
    // With no helper thread there is nothing to stop; a helper that has already finished must
    // still be joined.
    if (!helper_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    drained_.notify_one();
    helper_.join();
}

void InflateAhead::run() noexcept {
    std::unique_lock lock(mutex_);
    for (;;) {
        drained_.wait(lock, [&] { return stopping_ || ready_.size() < Ahead; });
        if (stopping_) return;
        std::string buffer;
        if (!spare_.empty()) {
            buffer = std::move(spare_.back());
            spare_.pop_back();
        }
        lock.unlock();
        buffer.clear();
        bool more = false;
        std::exception_ptr error;
        try {
            // A piece may come out short or even empty while the stream goes on.
            while (buffer.size() < piece_ &&
                   (more = reader_.read(buffer, piece_ - buffer.size()))) {
            }
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (!buffer.empty()) ready_.push_back(std::move(buffer));
        // The last buffer is queued before error_ is set, so the reader gets every byte inflated
        // before the failure first.
        if (error || !more) {
            error_ = error;
            finished_ = true;
            filled_.notify_one();
            return;
        }
        filled_.notify_one();
    }
}

bool InflateAhead::read(std::string& out) {
    if (!helper_.joinable()) return reader_.read(out, piece_);
    std::unique_lock lock(mutex_);
    filled_.wait(lock, [&] { return !ready_.empty() || finished_; });
    // Reached only once every queued piece has been read, so an error surfaces at its place in the
    // stream.
    if (ready_.empty()) {
        if (error_) std::rethrow_exception(error_);
        return false;
    }
    std::string piece = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    // After the swap, piece holds out's former empty buffer, which then goes to spare_; in the
    // append case the piece's own buffer goes back with its capacity.
    if (out.empty()) {
        out.swap(piece);  // the reader's buffer is given the piece without a copy
    } else {
        out.append(piece);
    }
    lock.lock();
    spare_.push_back(std::move(piece));
    lock.unlock();
    drained_.notify_one();
    return true;
}

}  // namespace cellora
