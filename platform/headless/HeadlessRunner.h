#pragma once
#include <functional>

namespace engine {
class Engine;
}

namespace platform {

// Runs the engine without a window: frames step by the frame-rate target on a virtual clock,
// optionally paced to the wall clock. While a download is in flight frames are always paced, so
// game time passes as fast as network time and no faster.
class HeadlessRunner {
  public:
    struct Options {
        long frames = -1;     // stop after this many frames (-1: no limit)
        double seconds = -1;  // stop after this much game time (-1: no limit)
        bool realtime = false;
    };
    struct Result {
        long frames = 0;
        double gameSeconds = 0;
        double wallSeconds = 0;
    };

    // beforeFrame runs ahead of each frame (the bot feeds input there).
    Result Run(engine::Engine& engine, const Options& options,
               const std::function<void()>& beforeFrame = {});
};

}  // namespace platform
