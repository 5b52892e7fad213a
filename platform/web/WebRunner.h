#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/gles/FrameStats.h"

namespace engine {
class Engine;
}

namespace platform {

class GlRenderer;
class WebAudioOutput;
class WebInput;

// The page's front end around the engine: frames come from the browser's animation frames and
// step by the measured time; the WebGL2 canvas, the page's events and Web Audio stand where the
// desktop has its window and sound device.
class WebRunner {
  public:
    static constexpr double kMaxFrameTime = 0.1;    // longer hitches are not replayed as game time
    static constexpr double kPersistSeconds = 2.0;  // how often the data folder reaches storage
    static constexpr int kErrorCheckFrames = 120;   // how often WebGL is asked for errors

    struct Options {
        double seconds = -1;  // stop after this much game time (-1: while the page is open)
        // > 1: each animation frame steps that many frames of the engine's frame length, one
        // drawn, so game time runs faster than the wall clock and independently of it.
        int stepsPerFrame = 1;
        // Called once when a run with an end has ended, with its frames and times.
        std::function<void(long frames, double gameSeconds, double wallSeconds,
                           const std::string& frameStats)>
            onEnd;
    };

    WebRunner();
    ~WebRunner();
    WebRunner(const WebRunner&) = delete;
    WebRunner& operator=(const WebRunner&) = delete;

    // False (with the reason) when there is no WebGL2; otherwise frames begin and this returns.
    bool Start(engine::Engine& engine, Options options, std::function<void()> beforeFrame,
               std::string& error);
    // The page is going away: save, and hand the data folder to storage.
    void PageHide();
    // The canvas lost its WebGL context (the game pauses) or has it again (all it drew with is
    // made again; the game waits for a tap).
    void ContextLost();
    void ContextRestored();

  private:
    bool MakeRenderer();
    static void Frame(void* self);
    void Step();
    void Finish();

    engine::Engine* engine_ = nullptr;
    Options options_;
    std::function<void()> beforeFrame_;
    std::unique_ptr<WebInput> input_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<WebAudioOutput> audio_;
    FrameStats stats_;
    double startTime_ = 0;
    double runStart_ = 0;
    double lastStart_ = 0;
    double lastPersist_ = 0;
    long frames_ = 0;
    bool audioPaused_ = false;
    bool drawing_ = true;
    bool firstFrameSeen_ = false;
    bool finished_ = false;
};

}  // namespace platform
