/*
 * Holds callbacks until their game time has come and a later frame has begun. RunDue first moves
 * the due entries out of the queue, then sorts and runs them, so a callback may call After without
 * disturbing the loop over the queue.
 */
#include "platform/adsdk/CallbackQueue.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"

namespace platform {

void CallbackQueue::After(double seconds, std::function<void()> report) {
    auto& e = engine::Engine::Get();
    queue_.push_back(
        {e.time() + std::max(0.0, seconds), e.frameCount(), nextSeq_++, std::move(report)});
}

void CallbackQueue::RunDue() {
    auto& e = engine::Engine::Get();
    std::vector<Entry> due;
    for (auto it = queue_.begin(); it != queue_.end();) {
        // The small margin absorbs rounding in summed frame times. With no delay, a report queued
        // in frame 10 runs in frame 11 at the earliest.
        if (it->due <= e.time() + 1e-9 && it->queuedInFrame < e.frameCount()) {
            due.push_back(std::move(*it));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // A report may queue further ones; they wait for a later frame.
    for (auto& d : due) d.report();
}

}  // namespace platform
