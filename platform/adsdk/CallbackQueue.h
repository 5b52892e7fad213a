#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// Reports a test-mode network owes game code, each due at a game time. A report is never run in
// the frame it was queued in, so it cannot arrive inside the call that caused it.
class CallbackQueue {
  public:
    void After(double seconds, std::function<void()> report);
    // Runs, in order of due time, the reports due at the engine's time.
    void RunDue();
    bool empty() const { return queue_.empty(); }

  private:
    struct Entry {
        double due;
        std::int64_t queuedInFrame;
        std::uint64_t seq;
        std::function<void()> report;
    };
    std::vector<Entry> queue_;
    std::uint64_t nextSeq_ = 0;
};

}  // namespace platform
