#include "host/host_runner.h"

#include <QMetaObject>

namespace cellora {

WorkerRunner::WorkerRunner() : thread_([this] { loop(); }) {}

WorkerRunner::~WorkerRunner() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WorkerRunner::post(std::function<void()> work, std::function<void()> done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.emplace_back(std::move(work), std::move(done));
    }
    wake_.notify_one();
}

void WorkerRunner::loop() {
    for (;;) {
        std::pair<std::function<void()>, std::function<void()>> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (job.first) job.first();
        // Queued to this object, which lives on the interface thread: the call is dropped if
        // the runner is destroyed first.
        if (job.second)
            QMetaObject::invokeMethod(this, std::move(job.second), Qt::QueuedConnection);
    }
}

}  // namespace cellora
