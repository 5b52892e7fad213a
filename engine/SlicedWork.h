#pragma once
#include <deque>
#include <functional>
#include <utility>

#include "engine/ports/BackgroundWork.h"

namespace engine {

// Background work where the platform has no threads: each Pump runs the oldest job and its
// completion on the main thread, so a frame carries at most one job.
class SlicedWork : public BackgroundWork {
  public:
    void Post(std::function<void()> job, std::function<void()> done) override;
    void Pump() override;
    int pending() const override { return static_cast<int>(queued_.size()); }

  private:
    std::deque<std::pair<std::function<void()>, std::function<void()>>> queued_;
};

}  // namespace engine
