#include "engine/SlicedWork.h"

#include "engine/EngineLog.h"

namespace engine {

void SlicedWork::Post(std::function<void()> job, std::function<void()> done) {
    queued_.emplace_back(std::move(job), std::move(done));
}

void SlicedWork::Pump() {
    if (queued_.empty()) return;
    auto [job, done] = std::move(queued_.front());
    queued_.pop_front();
    // As on a worker: the completion runs even when the job threw.
    try {
        job();
    } catch (const std::exception& e) {
        EngineLog::LogError(std::string("Exception in background work: ") + e.what());
    }
    try {
        if (done) done();
    } catch (const std::exception& e) {
        EngineLog::LogError(std::string("Exception in a background completion: ") + e.what());
    }
}

}  // namespace engine
