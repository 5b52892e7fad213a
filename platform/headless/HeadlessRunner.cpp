#include "platform/headless/HeadlessRunner.h"

#include <chrono>
#include <thread>

#include "engine/Engine.h"

namespace platform {

HeadlessRunner::Result HeadlessRunner::Run(engine::Engine& engine, const Options& options,
                                           const std::function<void()>& beforeFrame) {
    using Clock = std::chrono::steady_clock;
    Result r;
    auto start = Clock::now();
    double startTime = engine.time();
    if (options.frames < 0 && options.seconds < 0) return r;  // nothing asked: no endless loop
    while (!engine.quitRequested()) {
        if (options.frames >= 0 && r.frames >= options.frames) break;
        double dt = engine.TargetFrameTime();
        // Count whole frames rather than summing steps, so no rounding drift drops the last one.
        if (options.seconds >= 0 && static_cast<double>(r.frames + 1) * dt > options.seconds + 1e-6) break;
        if (beforeFrame) beforeFrame();
        engine.Step(dt);
        ++r.frames;
        if (options.realtime) {
            auto due = start + std::chrono::duration<double>(engine.time() - startTime);
            std::this_thread::sleep_until(due);
        }
    }
    r.gameSeconds = engine.time() - startTime;
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return r;
}

}  // namespace platform
