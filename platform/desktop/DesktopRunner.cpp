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
#include "engine/ports/OperatingSystem.h"
#include "platform/desktop/audio/AudioDevice.h"
#include "platform/desktop/video/VideoDecoder.h"
#include "platform/desktop/window/DesktopWindow.h"
#include "platform/gles/FrameStats.h"
#include "platform/gles/GlRenderer.h"
#include "platform/gles/ui/StbFontRasteriser.h"
#include "platform/posix/PosixFileSystem.h"

namespace platform {

using Clock = std::chrono::steady_clock;

// The system's DejaVu Sans (Debian's fonts-dejavu-core).
const std::string kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Subtracts the process's start from the time since boot. With 100 ticks a second, a start field
// of 12345 means 123.45 s after boot, so at 125.00 s the age is 1.55 s.
double DesktopRunner::ProcessAgeSeconds() {
    std::ifstream f("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Field 22 (start time in clock ticks since boot) counts from after the command name.
    auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // The command name may itself hold spaces and brackets, hence the search for the last bracket.
    // Skipping it and the space after it leaves field 3 as the first word, where the loop starts
    // counting.
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && rest >> field; ++i) {
    }
    long ticks = sysconf(_SC_CLK_TCK);
    timespec now{};
    // CLOCK_BOOTTIME also counts time spent suspended, as the kernel's start field does; a plain
    // monotonic clock would give too small an age after a sleep.
    if (field.empty() || ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    double started = std::stod(field) / static_cast<double>(ticks);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started;
}

namespace {

// What "time to first frame" counts from: the given process start, else the kernel's record of it.
Clock::time_point Origin(const DesktopRunner::Options& o, Clock::time_point runStart) {
    if (o.processStart != Clock::time_point{}) return o.processStart;
    const double age = DesktopRunner::ProcessAgeSeconds();
    // An unknown age is negative and becomes 0 here, so the count then starts at the run itself.
    return runStart - std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>(std::max(age, 0.0)));
}

// Nothing runs while the app is in the background, as on a phone; the still picture is drawn
// again when the window is uncovered or resized.
void WaitWhilePaused(engine::Engine& engine, DesktopWindow& window, GlRenderer& renderer,
                     AudioDevice& audio, engine::Picture* shown) {
    if (window.TakeRedraw()) {
        renderer.Render(engine, window.drawableWidth(), window.drawableHeight());
        // What the player sees while away (the game's pause card) is the last frame.
        if (shown) *shown = renderer.ReadPixels(window.drawableWidth(), window.drawableHeight());
        window.Swap();
    }
    audio.Pump(engine.audio());
    window.WaitEvent(100);
}

// What the events before a frame leave to do: stop, wait (the app is paused), or play a frame.
enum class FrameGate { Stop, Paused, Play };

// A stop asked for, the window closed, the app sent to the background and back.
FrameGate PassFrameEvents(engine::Engine& engine, const DesktopRunner::Options& o,
                          DesktopWindow& window, GlRenderer& renderer, AudioDevice& audio,
                          DesktopRunner::Result& r, bool& audioPaused) {
    if (o.stopRequested && o.stopRequested()) {
        engine.Quit();
        return FrameGate::Stop;
    }
    window.PollEvents(engine);
    if (window.closeRequested()) {
        r.closedByUser = true;
        engine.Quit();
        return FrameGate::Stop;
    }
    if (window.paused() != audioPaused) {
        audioPaused = window.paused();
        audio.SetPaused(audioPaused);
    }
    if (window.paused()) {
        WaitWhilePaused(engine, window, renderer, audio,
                        !o.screenshot.empty() || o.keepLastFrame ? &r.lastFrame : nullptr);
        return FrameGate::Paused;
    }
    return FrameGate::Play;
}

// Cached videos are opened as the data folder's other files are: no link on the way.
VideoDecoder::FileOpener VideoFileOpener(engine::Engine& engine) {
    auto* files = dynamic_cast<PosixFileSystem*>(&engine.os().files());
    if (!files) return {};
    return [files](const std::string& path, std::string& why) {
        return files->OpenForReading(path, why);
    };
}

// Saves the screenshot and fills in the run's figures.
void Finish(engine::Engine& engine, DesktopRunner::Result& r, const DesktopRunner::Options& o,
            double gameSeconds, Clock::time_point runStart, const FrameStats& stats) {
    if (!o.screenshot.empty()) {
        r.screenshotSaved =
            r.lastFrame.width > 0 && r.lastFrame.SavePng(o.screenshot, engine.os().files());
        if (!r.screenshotSaved)
            engine::EngineLog::LogError("The screenshot " + o.screenshot + " was not saved");
    }
    r.gameSeconds = gameSeconds;
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - runStart).count();
    r.meanDrawCalls = stats.meanDrawCalls();
    r.maxDrawCalls = stats.maxDrawCalls();
    r.frameStats = stats.Summary();
    r.ok = true;
}

}  // namespace

// With frames = 3, the call after two finished frames sets last and the call after three returns
// false. A limit of 0 frames ends the run before its first step.
bool DesktopRunner::PlanFrame(const Options& o, long framesDone, double gameSecondsDone,
                              double measured, double target, bool first, double& dt, bool& last) {
    if (o.frames >= 0 && framesDone >= o.frames) return false;
    dt = first ? target : measured;
    // A fixed step is taken as it is, without the kMaxFrameTime cap. A measured step of 0.25 s
    // becomes 0.1 s.
    dt = o.fixedFrameTime > 0 ? o.fixedFrameTime : std::clamp(dt, 0.0, kMaxFrameTime);
    last = o.frames >= 0 && framesDone + 1 >= o.frames;
    if (o.seconds >= 0) {
        double remaining = o.seconds - gameSecondsDone;
        if (remaining <= 1e-9) return false;
        // The final step is cut to land on the limit: with seconds = 1 and 0.95 done, a step of
        // 0.1 becomes 0.05. The tiny tolerance absorbs rounding in the summed time, which could
        // otherwise leave a sliver of a frame at the end.
        if (dt >= remaining - 1e-9) {
            dt = remaining;
            last = true;
        }
    }
    return true;
}

DesktopRunner::Result DesktopRunner::Run(engine::Engine& engine, const Options& o,
                                         const std::function<void()>& beforeFrame) {
    Result r;
    const auto runStart = Clock::now();
    const auto origin = Origin(o, runStart);

    DesktopWindow window;
    DesktopWindow::Options wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.multisamples = o.multisamples;
    if (!window.Open(wo, r.error)) return r;
    // Declared after the window so its GL objects go while the context still exists.
    GlRenderer renderer(std::make_unique<StbFontRasteriser>(kFontDir + "DejaVuSans.ttf",
                                                            kFontDir + "DejaVuSans-Bold.ttf"),
                        VideoDecoder::Opener({}, VideoFileOpener(engine)));
    if (!renderer.Init(engine)) {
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
    auto lastStart = Clock::now();
    bool first = true;
    bool audioPaused = false;
    window.SetPauseWhenInactive(o.pauseWhenInactive);
    while (!engine.quitRequested()) {
        const auto frameStart = Clock::now();
        const FrameGate gate = PassFrameEvents(engine, o, window, renderer, audio, r, audioPaused);
        if (gate == FrameGate::Stop) break;
        if (gate == FrameGate::Paused) {
            lastStart = Clock::now();
            continue;
        }
        const double target = engine.TargetFrameTime();
        const double interval = std::chrono::duration<double>(frameStart - lastStart).count();
        lastStart = frameStart;
        double dt = 0;
        bool lastFrame = false;
        if (!PlanFrame(o, r.frames, engine.time() - startTime, interval, target, first, dt,
                       lastFrame))
            break;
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
        stats.Add(interval, std::chrono::duration<double>(workEnd - frameStart).count(),
                  renderer.stats().drawCalls);
        if (lastFrame) break;
        // Hold the frame-rate target; the display's sync may already have waited for us.
        std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                       std::chrono::duration<double>(target)));
    }
    engine.onRender = previousRender;
    engine.audio().collecting = false;
    Finish(engine, r, o, engine.time() - startTime, runStart, stats);
    return r;
}

}  // namespace platform
