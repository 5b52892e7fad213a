#include "platform/desktop/DesktopRunner.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/AudioSystem.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "platform/desktop/audio/AudioDevice.h"
#include "platform/desktop/window/DesktopWindow.h"
#include "platform/desktop/FrameStats.h"
#include "platform/desktop/GlRenderer.h"

namespace platform {

using Clock = std::chrono::steady_clock;

double DesktopRunner::ProcessAgeSeconds() {
    std::ifstream f("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Field 22 (start time in clock ticks since boot) counts from after the command name.
    auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && rest >> field; ++i) {
    }
    long ticks = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (field.empty() || ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    double started = std::stod(field) / static_cast<double>(ticks);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started;
}

DesktopRunner::Result DesktopRunner::Run(engine::Engine& engine, const Options& o,
                                         const std::function<void()>& beforeFrame) {
    Result r;
    const auto runStart = Clock::now();
    const double ageAtStart = o.processStart == Clock::time_point{} ? ProcessAgeSeconds() : -1;
    const auto origin =
        o.processStart != Clock::time_point{}
            ? o.processStart
            : runStart - std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(std::max(ageAtStart, 0.0)));

    DesktopWindow window;
    DesktopWindow::Options wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.multisamples = o.multisamples;
    if (!window.Open(wo, r.error)) return r;
    // Declared after the window so its GL objects go while the context still exists.
    GlRenderer renderer;
    if (!renderer.Init()) {
        r.error = "The renderer does not start (see the log)";
        return r;
    }
    AudioDevice audio;
    if (o.audio && audio.Open()) engine.audio().collecting = true;
    r.audioOpen = audio.isOpen();

    auto previousRender = engine.onRender;
    engine.onRender = [&] {
        if (previousRender) previousRender();
        renderer.Render(engine, window.drawableWidth(), window.drawableHeight());
    };

    FrameStats stats;
    const double startTime = engine.time();
    long drawCallSum = 0;
    auto lastStart = Clock::now();
    bool first = true;
    bool audioPaused = false;
    window.SetPauseWhenInactive(o.pauseWhenInactive);
    while (!engine.quitRequested()) {
        const auto frameStart = Clock::now();
        if (o.stopRequested && o.stopRequested()) {
            engine.Quit();
            break;
        }
        window.PollEvents(engine);
        if (window.closeRequested()) {
            r.closedByUser = true;
            engine.Quit();
            break;
        }
        if (window.paused() != audioPaused) {
            audioPaused = window.paused();
            audio.SetPaused(audioPaused);
        }
        if (window.paused()) {
            // Nothing runs while the app is in the background, as on a phone; the still
            // picture is drawn again when the window is uncovered or resized.
            if (window.TakeRedraw()) {
                renderer.Render(engine, window.drawableWidth(), window.drawableHeight());
                // What the player sees while away (the game's pause card) is the last frame.
                if (!o.screenshot.empty() || o.keepLastFrame)
                    r.lastFrame =
                        renderer.ReadPixels(window.drawableWidth(), window.drawableHeight());
                window.Swap();
            }
            audio.Pump(engine.audio());
            window.WaitEvent(100);
            lastStart = Clock::now();
            continue;
        }
        if (o.frames >= 0 && r.frames >= o.frames) break;
        const double target = engine.TargetFrameTime();
        double dt = first ? target : std::chrono::duration<double>(frameStart - lastStart).count();
        dt = o.fixedFrameTime > 0 ? o.fixedFrameTime : std::clamp(dt, 0.0, kMaxFrameTime);
        const double interval = std::chrono::duration<double>(frameStart - lastStart).count();
        lastStart = frameStart;
        bool lastFrame = o.frames >= 0 && r.frames + 1 >= o.frames;
        if (o.seconds >= 0) {
            double remaining = o.seconds - (engine.time() - startTime);
            if (remaining <= 1e-9) break;
            if (dt >= remaining - 1e-9) {
                dt = remaining;
                lastFrame = true;
            }
        }
        if (beforeFrame) beforeFrame();
        engine.Step(dt);
        audio.Pump(engine.audio());
        ++r.frames;
        if (lastFrame && (!o.screenshot.empty() || o.keepLastFrame))
            r.lastFrame = renderer.ReadPixels(window.drawableWidth(), window.drawableHeight());
        if (o.measureGpu) glFinish();
        const auto workEnd = Clock::now();
        window.Swap();
        const auto frameEnd = Clock::now();
        if (first) stats.SetFirstFrame(std::chrono::duration<double>(frameEnd - origin).count());
        first = false;
        int calls = renderer.stats().drawCalls;
        drawCallSum += calls;
        r.maxDrawCalls = std::max(r.maxDrawCalls, calls);
        stats.Add(interval, std::chrono::duration<double>(workEnd - frameStart).count(), calls);
        if (lastFrame) break;
        // Hold the frame-rate target; the display's sync may already have waited for us.
        std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                       std::chrono::duration<double>(target)));
    }
    engine.onRender = previousRender;
    engine.audio().collecting = false;

    if (!o.screenshot.empty()) {
        r.screenshotSaved = r.lastFrame.width > 0 && r.lastFrame.SavePng(o.screenshot);
        if (!r.screenshotSaved)
            engine::EngineLog::LogError("The screenshot " + o.screenshot + " was not saved");
    }
    r.gameSeconds = engine.time() - startTime;
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - runStart).count();
    r.meanDrawCalls =
        r.frames > 0 ? static_cast<double>(drawCallSum) / static_cast<double>(r.frames) : 0;
    r.frameStats = stats.Summary();
    r.ok = true;
    return r;
}

}  // namespace platform
