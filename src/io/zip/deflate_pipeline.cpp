/*
 * Compresses one raw deflate stream in pieces, each queued as a Job in jobs_ under mutex_, and run
 * either by the calling thread with own_ or by one helper thread with its own Deflater. enqueue
 * gives each piece a copy of history_ (the last WindowSize bytes handed over before it) as its
 * dictionary and then updates history_. The helper is started lazily, on the first piece that is
 * not the last. end() runs every piece still waiting, waits on finished_ until doneJobs_ covers
 * all jobs, joins the piece CRCs with crc32_combine and resets the state, so push/pushView calls
 * followed by end() may repeat for the next stream.
 */
#include "io/zip/deflate_pipeline.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace cellora {

namespace {

constexpr std::size_t WindowSize = 32768;  // how far back deflate may reach

}  // namespace

// One z_stream, reset for each piece rather than set up anew: its tables are large.
class DeflatePipeline::Deflater {
  public:
    // Window bits of -15 make deflate write raw data with no zlib header or trailer, over a 32 KiB
    // window, so the pieces can be joined byte for byte.
    explicit Deflater(int level) {
        if (deflateInit2(&zs_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("cannot start the compressor");
    }
    ~Deflater() { deflateEnd(&zs_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses into scratch_, which is kept between calls and only grows, doubling whenever
    // deflate fills it, then copies the result into out.
    void compress(std::string_view in, std::string_view dictionary, bool last, std::string& out) {
        if (deflateReset(&zs_) != Z_OK) throw std::runtime_error("compression failed");
        if (!dictionary.empty() &&
            deflateSetDictionary(&zs_, reinterpret_cast<const Bytef*>(dictionary.data()),
                                 static_cast<uInt>(dictionary.size())) != Z_OK)
            throw std::runtime_error("compression failed");
        // The bound covers a finished stream; a sync flush adds its few bytes.
        const std::size_t room = deflateBound(&zs_, static_cast<uLong>(in.size())) + 64;
        if (scratch_.size() < room) scratch_.resize(room);
        zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        zs_.avail_in = static_cast<uInt>(in.size());
        zs_.next_out = reinterpret_cast<Bytef*>(scratch_.data());
        zs_.avail_out = static_cast<uInt>(scratch_.size());
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            const int rc = deflate(&zs_, flush);
            if (rc == Z_STREAM_ERROR) throw std::runtime_error("compression failed");
            // A sync flush is complete only when all input is taken and room is left over; if the
            // output filled exactly, deflate may still hold flush bytes, so the loop grows the
            // buffer and calls again.
            if (last ? rc == Z_STREAM_END : zs_.avail_in == 0 && zs_.avail_out != 0) break;
            const std::size_t used = scratch_.size() - zs_.avail_out;
            scratch_.resize(scratch_.size() * 2);
            // Output already written stays in place: the pointer resumes after the used bytes in
            // the bigger buffer.
            zs_.next_out = reinterpret_cast<Bytef*>(scratch_.data() + used);
            zs_.avail_out = static_cast<uInt>(scratch_.size() - used);
        }
        out.assign(scratch_.data(), scratch_.size() - zs_.avail_out);
    }

  private:
    z_stream zs_{};
    std::string scratch_;
};

// The piece size never falls below 2 * WindowSize: asking for 1000 gives 65536. own_ is made here,
// so a compressor that cannot start fails the constructor.
DeflatePipeline::DeflatePipeline(int level, std::size_t pieceSize)
    : level_(level), pieceSize_(std::max(pieceSize, 2 * WindowSize)), own_(new Deflater(level)) {}

DeflatePipeline::~DeflatePipeline() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the helper's wait predicate sees it; the helper returns at its
        // next wake without taking further jobs.
        stopping_ = true;
    }
    work_.notify_all();
    if (helper_.joinable()) helper_.join();
}

void DeflatePipeline::runJob(Deflater& deflater, Job& job) noexcept {
    try {
        // The CRC is taken from the uncompressed input on the same thread as the compression. Any
        // exception lands in job.failure, for end() to rethrow.
        job.crc = static_cast<uint32_t>(
            crc32_z(0, reinterpret_cast<const Bytef*>(job.input.data()), job.input.size()));
        deflater.compress(job.input, job.dictionary, job.last, job.packed);
    } catch (...) {
        job.failure = std::current_exception();
    }
}

void DeflatePipeline::retire(Job& job) {
    job.done = true;
    ++doneJobs_;
    // Only buffers that hold memory are kept, at most 4; pieces handed in by view leave owned
    // empty. job.input is cleared too, because it may point into owned.
    if (job.owned.capacity() != 0 && spareInputs_.size() < 4) {
        spareInputs_.push_back(std::move(job.owned));
        spareInputs_.back().clear();
    }
    job.owned = std::string();
    job.input = {};
    job.dictionary = std::string();
}

void DeflatePipeline::startHelper() {
    // Marked before trying, so a failed start is not tried again for later pieces. With
    // hardware_concurrency() reporting 1 no thread is made; a report of 0 still starts one.
    helperTried_ = true;
    if (std::thread::hardware_concurrency() == 1) return;
    try {
        auto deflater = std::make_unique<Deflater>(level_);
        // The helper gets its own Deflater, so the two threads never share a z_stream.
        helper_ = std::thread(&DeflatePipeline::helperLoop, this, std::move(deflater));
        helperRunning_ = true;
    } catch (const std::exception&) {
        // No second thread: this one compresses every piece, as it would on one core.
    }
}

void DeflatePipeline::helperLoop(std::unique_ptr<Deflater> deflater) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Jobs are taken in order through nextJob_; the reference stays valid while unlocked
        // because jobs_ only grows with emplace_back on a deque until end() clears it.
        work_.wait(lock, [&] { return stopping_ || nextJob_ < jobs_.size(); });
        if (stopping_) return;
        Job& job = jobs_[nextJob_++];
        lock.unlock();
        runJob(*deflater, job);
        lock.lock();
        retire(job);
        // Wakes end(), which may be waiting for this job's doneJobs_ count.
        finished_.notify_all();
    }
}

void DeflatePipeline::enqueue(std::string* owned, std::string_view view, bool last) {
    std::unique_lock lock(mutex_);
    Job& job = jobs_.emplace_back();
    if (owned) {
        // The caller's buffer moves into the job, and a spare buffer from a finished piece, if
        // any, goes back in its place.
        job.owned = std::move(*owned);
        job.input = job.owned;
        if (!spareInputs_.empty()) {
            *owned = std::move(spareInputs_.back());
            spareInputs_.pop_back();
        } else {
            *owned = std::string();
        }
    } else {
        job.input = view;
    }
    job.size = job.input.size();
    job.last = last;
    // The dictionary is the history before this piece. Example: history 20000 bytes and a
    // 20000-byte piece append to 40000, then the first 7232 are erased to keep 32768.
    job.dictionary = history_;
    const std::string_view in = job.input;
    if (in.size() >= WindowSize) {
        history_.assign(in.substr(in.size() - WindowSize));
    } else {
        history_.append(in);
        if (history_.size() > WindowSize) history_.erase(0, history_.size() - WindowSize);
    }
    // Only a piece that is not the last starts the helper, so a stream that is just end() with a
    // short final piece stays on this thread.
    if (!last && !helperTried_) startHelper();
    if (helperRunning_) work_.notify_one();
    // This thread takes a piece itself whenever two wait, so that neither thread idles while
    // the other is behind; with no helper it takes every piece.
    const std::size_t waiting = helperRunning_ ? 2 : 1;
    // With a helper, one waiting piece is left for it; this thread takes a piece only when a
    // second one also waits.
    while (jobs_.size() - nextJob_ >= waiting) {
        Job& mine = jobs_[nextJob_++];
        lock.unlock();
        runJob(*own_, mine);
        lock.lock();
        retire(mine);
    }
    lock.unlock();
    // Reserved after the lock is released: with the default 1 MiB piece this is 1179648 bytes, so
    // the caller can fill the next piece without growth.
    if (owned && owned->capacity() < pieceSize_ + pieceSize_ / 8)
        owned->reserve(pieceSize_ + pieceSize_ / 8);
}

void DeflatePipeline::push(std::string& piece) {
    enqueue(&piece, {}, false);
}

void DeflatePipeline::pushView(std::string_view piece) {
    // Splits a long view into pieceSize_ parts: 2.5 MiB at 1 MiB goes as 1, 1 and 0.5 MiB. An
    // empty view queues nothing.
    while (piece.size() > pieceSize_) {
        enqueue(nullptr, piece.substr(0, pieceSize_), false);
        piece.remove_prefix(pieceSize_);
    }
    if (!piece.empty()) enqueue(nullptr, piece, false);
}

DeflatePipeline::Stream DeflatePipeline::end(std::string_view last) {
    while (last.size() > pieceSize_) {
        enqueue(nullptr, last.substr(0, pieceSize_), false);
        last.remove_prefix(pieceSize_);
    }
    // The final piece is queued even when empty, so the stream always ends with a Z_FINISH block.
    enqueue(nullptr, last, true);
    Stream out;
    std::exception_ptr failure;
    {
        std::unique_lock lock(mutex_);
        // This thread runs every piece not yet taken, then waits only for pieces the helper is
        // still compressing.
        while (nextJob_ < jobs_.size()) {
            Job& mine = jobs_[nextJob_++];
            lock.unlock();
            runJob(*own_, mine);
            lock.lock();
            retire(mine);
        }
        finished_.wait(lock, [&] { return doneJobs_ == jobs_.size(); });
        out.packed.reserve(jobs_.size());
        for (Job& job : jobs_) {
            if (job.failure && !failure) failure = job.failure;
            out.crc = static_cast<uint32_t>(
                crc32_combine(out.crc, job.crc, static_cast<z_off_t>(job.size)));
            out.size += job.size;
            out.packedSize += job.packed.size();
            out.packed.push_back(std::move(job.packed));
        }
        jobs_.clear();
        nextJob_ = doneJobs_ = 0;
        history_.clear();
    }
    // Only the first failure in piece order is thrown, after the state is reset, so the pipeline
    // stays usable for the next stream.
    if (failure) std::rethrow_exception(failure);
    return out;
}

}  // namespace cellora
