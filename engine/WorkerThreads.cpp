/*
 * Runs posted jobs on worker threads and hands their completions to whichever thread calls Pump.
 * Post queues a job, Run executes it and files its completion, and Pump calls that. One mutex
 * guards both queues, the counter and the stop flag, but is not held while jobs or completions
 * run.
 */
#include "engine/WorkerThreads.h"

#include <algorithm>

#include "engine/EngineLog.h"

namespace engine {

WorkerThreads::WorkerThreads(int threads) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Run(); });
}

WorkerThreads::~WorkerThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queued_.clear();
    }
    // Idle workers must wake to see stopping_; a busy one ends its job first, so join can last
    // that long.
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerThreads::Post(std::function<void()> job, std::function<void()> done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.emplace_back(std::move(job), std::move(done));
        ++posted_;
    }
    wake_.notify_one();
}

void WorkerThreads::Run() {
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            if (stopping_) return;
            item = std::move(queued_.front());
            queued_.pop_front();
        }
        std::string failure;
        try {
            item.first();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown exception";
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // A job that threw is filed too, so its completion still runs and posted_ still comes
        // down.
        finished_.push_back({std::move(item.second), std::move(failure)});
    }
}

void WorkerThreads::Pump() {
    std::vector<Finished> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the whole batch under the lock and running it after release lets a completion
        // call Post without deadlock.
        ready.swap(finished_);
        posted_ -= static_cast<int>(ready.size());
    }
    for (auto& f : ready) {
        if (!f.failure.empty()) EngineLog::LogError("Exception in background work: " + f.failure);
        if (!f.done) continue;
        try {
            f.done();
        } catch (const std::exception& e) {
            EngineLog::LogError(std::string("Exception in a background completion: ") + e.what());
        }
    }
}

int WorkerThreads::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return posted_;
}

}  // namespace engine
