#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ports/BackgroundWork.h"

namespace engine {

// Background work on a few threads of our own. Jobs still queued when it is destroyed are
// dropped; running ones finish first.
class WorkerThreads : public BackgroundWork {
  public:
    explicit WorkerThreads(int threads = 2);
    ~WorkerThreads() override;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    void Post(std::function<void()> job, std::function<void()> done) override;
    void Pump() override;
    int pending() const override;

  private:
    using Item = std::pair<std::function<void()>, std::function<void()>>;
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queued_;
    struct Finished {
        std::function<void()> done;
        std::string failure;  // what the job threw, if anything
    };
    std::vector<Finished> finished_;
    int posted_ = 0;  // posted and not yet handed back
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
