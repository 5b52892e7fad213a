#include "platform/headless/HeadlessRunner.h"

#include <chrono>
#include <thread>

#include "engine/Downloader.h"
#include "engine/Engine.h"

namespace platform {

HeadlessRunner::Result HeadlessRunner::Run(engine::Engine& engine, const Options& options,
                                           const std::function<void()>& beforeFrame) {
    using Clock = std::chrono::steady_clock;
    Result r;
    auto start = Clock::now();
    double startTime = engine.time();
    if (options.frames < 0 && options.seconds < 0) return r;  // nothing asked: no endless loop
    // While a download is in flight, game time keeps to the wall clock as it would on a device:
    // otherwise a reply that takes a moment would let minutes of virtual time pass (time-outs,
    // retries every few seconds) before it arrived.
    bool networkPaced = false;
    Clock::time_point paceWall;
    double paceGame = 0;
    while (!engine.quitRequested()) {
        if (options.frames >= 0 && r.frames >= options.frames) break;
        double dt = engine.TargetFrameTime();
        // Count whole frames rather than summing steps, so no rounding drift drops the last one.
        if (options.seconds >= 0 && static_cast<double>(r.frames + 1) * dt > options.seconds + 1e-6)
            break;
        if (beforeFrame) beforeFrame();
        if (!options.realtime && engine.downloader().ActiveCount() > 0) {
            if (!networkPaced) {
                networkPaced = true;
                paceWall = Clock::now();
                paceGame = engine.time();
            }
            std::this_thread::sleep_until(
                paceWall + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(engine.time() - paceGame)));
        } else {
            networkPaced = false;
        }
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
