#pragma once
// A large entry inflated on a helper thread a few pieces ahead of its reader, so that inflating
// and scanning the XML overlap on two cores instead of taking turns on one.
//
// Threads: the helper owns the decompressor and fills buffers; the reader takes each finished
// buffer under the lock and hands an emptied one back. A failure met by the helper reaches the
// reader at the point of the stream where it happened.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/zip/zip_reader.h"

namespace cellora {

class InflateAhead {
  public:
    InflateAhead(const ZipStream& stream, std::size_t piece);
    ~InflateAhead();
    InflateAhead(const InflateAhead&) = delete;
    InflateAhead& operator=(const InflateAhead&) = delete;

    // Appends the next piece of the entry to `out`; false once it is all out. Throws what
    // ZipPieceReader::read throws for the same damage.
    bool read(std::string& out);

  private:
    static constexpr std::size_t Ahead = 3;  // finished pieces waiting at most
    void run() noexcept;

    ZipPieceReader reader_;
    const std::size_t piece_;
    std::mutex mutex_;
    std::condition_variable filled_, drained_;
    std::deque<std::string> ready_;
    std::vector<std::string> spare_;
    std::exception_ptr error_;
    bool finished_ = false;  // the helper has read the whole entry (or failed)
    bool stopping_ = false;
    std::thread helper_;
};

}  // namespace cellora
