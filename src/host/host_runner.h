#pragma once
// Host commands away from the interface thread. Reading and parsing a big workbook takes a good
// part of a second, a save of one about as long: the window keeps painting and answering while
// they run, and the controller hears the outcome back on its own thread.

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace cellora {

class HostRunner {
  public:
    virtual ~HostRunner() = default;
    // Runs `work` off the interface thread, one job at a time in the order posted, then `done`
    // on the interface thread. `work` must not throw and must not touch what the interface
    // thread uses meanwhile; whatever it makes is handed over to `done`. A `done` whose runner
    // has gone never runs.
    virtual void post(std::function<void()> work, std::function<void()> done) = 0;
};

// The program's runner: one worker thread, so the data store sees its writes and deletes in
// the order the controller made them.
class WorkerRunner final : public QObject, public HostRunner {
    Q_OBJECT
  public:
    WorkerRunner();
    // Finishes the jobs already posted (a recovery file deleted on the way out is deleted),
    // then stops; their `done` parts no longer run.
    ~WorkerRunner() override;

    void post(std::function<void()> work, std::function<void()> done) override;

  private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cellora
