#pragma once
#include <functional>

namespace engine {

// Work that must not hold up a frame (decoding pictures, writing cache files). A platform with
// threads runs it on workers; one without runs it on the main thread, one job per frame. Either
// way the job's completion is handed back on the main thread, between frames.
class BackgroundWork {
  public:
    virtual ~BackgroundWork() = default;

    // job runs away from the frame when the platform can; done runs afterwards, from Pump. A job
    // touches only what it owns (copies and shared buffers), never scene objects.
    virtual void Post(std::function<void()> job, std::function<void()> done) = 0;
    // Main thread, once a frame: runs the completions of finished jobs.
    virtual void Pump() = 0;
    // Jobs posted and not yet handed back.
    virtual int pending() const = 0;
};

}  // namespace engine
