#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "engine/Picture.h"

namespace engine {
class Engine;
}

namespace platform {

// The desktop front end: a window, the GL ES renderer and the audio mixer around the engine.
// Frames hold the engine's frame-rate target and step by the measured frame time.
class DesktopRunner {
  public:
    static constexpr double kMaxFrameTime = 0.1;  // longer hitches are not replayed as game time

    struct Options {
        long frames = -1;            // stop after this many frames (-1: until the window closes)
        double seconds = -1;         // stop after this much game time (-1: no limit)
        std::string screenshot;      // save the last frame here as PNG
        bool keepLastFrame = false;  // hand the last frame back in the result
        int width = 450;
        int height = 800;
        int multisamples = 4;
        bool audio = true;
        // > 0: every frame steps exactly this long instead of the measured time (repeatable runs).
        double fixedFrameTime = 0;
        // Waits for the GPU before presenting, so frame work includes the drawing itself.
        bool measureGpu = false;
        // Asked at every pass, paused or not: true ends the run through the usual quit.
        std::function<bool()> stopRequested;
        // Focus loss and minimising pause the game, as leaving an app does on a phone.
        bool pauseWhenInactive = true;
        // What "time to first frame" counts from; the process start when left unset.
        std::chrono::steady_clock::time_point processStart{};
    };
    struct Result {
        bool ok = false;
        std::string error;
        long frames = 0;
        double gameSeconds = 0;
        double wallSeconds = 0;
        bool closedByUser = false;
        bool audioOpen = false;
        bool screenshotSaved = false;
        engine::Picture lastFrame;
        double meanDrawCalls = 0;
        int maxDrawCalls = 0;
        std::string frameStats;  // one JSON line
    };

    // beforeFrame runs ahead of each frame, after the window's events (the bot plays there).
    Result Run(engine::Engine& engine, const Options& options,
               const std::function<void()>& beforeFrame = {});

    // Seconds since this process started, from the kernel's record; negative when unknown.
    static double ProcessAgeSeconds();

    // The step of the next frame, from the measured time since the last one (the engine's target
    // for the first) and the run's limits, and whether it is the last frame; false when the run
    // is already over.
    static bool PlanFrame(const Options& options, long framesDone, double gameSecondsDone,
                          double measured, double target, bool first, double& dt, bool& last);
};

}  // namespace platform
