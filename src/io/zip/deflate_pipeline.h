#pragma once
// One raw deflate stream made of pieces compressed apart, on the calling thread and one helper
// thread, while the caller goes on producing the next pieces.
//
// Each piece is primed with the 32 KiB of data before it as its dictionary and, except the
// last, ends with a sync flush: it stops on a byte boundary without ending the stream. The
// pieces joined in order are therefore one valid deflate stream that compresses within a few
// bytes a piece of a single pass. The CRC-32 of each piece is taken beside its compression and
// the piece CRCs are combined at the end.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace cellora {

class DeflatePipeline {
  public:
    // The size a piece is handed over at; smaller pieces balance the two threads better,
    // larger ones cost fewer restarts. More than the 32 KiB window, so that a dictionary
    // comes from at most two pieces.
    static constexpr std::size_t DefaultPieceSize = std::size_t{1} << 20;

    explicit DeflatePipeline(int level, std::size_t pieceSize = DefaultPieceSize);
    std::size_t pieceSize() const noexcept { return pieceSize_; }
    ~DeflatePipeline();
    DeflatePipeline(const DeflatePipeline&) = delete;
    DeflatePipeline& operator=(const DeflatePipeline&) = delete;

    // Hands over the next piece of the stream. The buffer's bytes are taken and it comes back
    // empty, with room reserved for the next piece.
    void push(std::string& piece);
    // Hands over a piece the caller keeps alive until end() returns.
    void pushView(std::string_view piece);

    struct Stream {
        uint32_t crc = 0;
        uint64_t size = 0;                // bytes before compression
        uint64_t packedSize = 0;          // bytes after
        std::vector<std::string> packed;  // the compressed pieces, in order
    };
    // Compresses `last` as the stream's final piece, waits for every piece and hands the stream
    // out; the pipeline is then ready for the next stream.
    Stream end(std::string_view last);

  private:
    class Deflater;
    struct Job {
        std::string owned;
        std::string_view input;
        std::string dictionary;
        uint64_t size = 0;
        bool last = false;
        bool done = false;
        std::string packed;
        uint32_t crc = 0;
        std::exception_ptr failure;
    };

    void enqueue(std::string* owned, std::string_view view, bool last);
    // Called with the lock held: marks the job done and keeps its input buffer for reuse.
    void retire(Job& job);
    static void runJob(Deflater& deflater, Job& job) noexcept;
    void startHelper();
    void helperLoop(std::unique_ptr<Deflater> deflater);

    int level_;
    std::size_t pieceSize_;
    std::unique_ptr<Deflater> own_;
    std::string history_;  // the last 32 KiB handed over: the next piece's dictionary

    std::mutex mutex_;
    std::condition_variable work_, finished_;
    std::deque<Job> jobs_;  // the current stream's pieces; references stay valid on growth
    std::size_t nextJob_ = 0;
    std::size_t doneJobs_ = 0;
    std::vector<std::string> spareInputs_;  // input buffers of finished pieces, for reuse
    bool stopping_ = false;
    bool helperTried_ = false;
    bool helperRunning_ = false;
    std::thread helper_;
};

}  // namespace cellora
