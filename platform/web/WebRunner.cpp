#include "platform/web/WebRunner.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "engine/AudioSystem.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"
#include "platform/gles/GlRenderer.h"
#include "platform/gles/ui/StbFontRasteriser.h"
#include "platform/web/WebAudioOutput.h"
#include "platform/web/WebInput.h"
#include "platform/web/WebVideo.h"

namespace platform {

namespace {

// clang-format off
// IDBFS keeps the data folder in memory; this copies what changed to IndexedDB in one
// transaction. One copy at a time: a second request while one runs waits for the next turn.
EM_JS(void, skypaw_persist, (), {
    if (Module.skypawSyncing) return;
    Module.skypawSyncing = true;
    FS.syncfs(
        false, (error) => {
            Module.skypawSyncing = false;
            if (error) console.warn("Skypaw Bounce: the data folder was not stored: " + error);
        });
});
// The page's loading screen gives way once there is a frame to show.
EM_JS(void, skypaw_first_frame, (), {
    if (window.skypawFirstFrame) window.skypawFirstFrame();
});

// A phone's browser takes the WebGL context away when it needs the GPU (another app, memory);
// the page keeps it from going for good by refusing the default, and is told when it is back.
EM_JS(void, skypaw_watch_context, (), {
    const canvas = Module.canvas;
    canvas.addEventListener("webglcontextlost", (event) => {
        event.preventDefault();
        Module.skypawContext = "lost";
        Module._skypaw_web_context(0);
    });
    canvas.addEventListener("webglcontextrestored", () => {
        Module.skypawContext = "restored";
        Module._skypaw_web_context(1);
    });
});
// clang-format on

double Seconds() { return emscripten_get_now() / 1000.0; }

WebRunner* g_runner = nullptr;

}  // namespace

WebRunner::WebRunner() = default;

WebRunner::~WebRunner() {
    if (g_runner == this) g_runner = nullptr;
}

bool WebRunner::Start(engine::Engine& engine, Options options, std::function<void()> beforeFrame,
                      std::string& error) {
    engine_ = &engine;
    options_ = std::move(options);
    beforeFrame_ = std::move(beforeFrame);
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.antialias = EM_TRUE;
    attrs.depth = EM_TRUE;
    attrs.premultipliedAlpha = EM_FALSE;
    // The last frame stays on the canvas while the page is paused, and can be read back.
    attrs.preserveDrawingBuffer = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context("#canvas", &attrs);
    if (context <= 0 ||
        emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "this browser has no WebGL2";
        return false;
    }
    input_ = std::make_unique<WebInput>(engine);
    input_->SetPauseWhenInactive(options_.seconds < 0);
    if (!MakeRenderer()) {
        error = "the renderer does not start (see the log)";
        return false;
    }
    audio_ = std::make_unique<WebAudioOutput>();
    engine.onRender = [this] {
        if (renderer_) renderer_->Render(*engine_, input_->width(), input_->height());
    };
    g_runner = this;
    skypaw_watch_context();
    startTime_ = engine.time();
    runStart_ = lastStart_ = lastPersist_ = Seconds();
    emscripten_set_main_loop_arg(&WebRunner::Frame, this, 0, EM_FALSE);
    return true;
}

bool WebRunner::MakeRenderer() {
    renderer_ =
        // The fonts travel inside the page's files (platform/web/CMakeLists.txt).
        std::make_unique<GlRenderer>(std::make_unique<StbFontRasteriser>(
                                         "/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans-Bold.ttf"),
                                     WebVideo::Opener());
    renderer_->SetErrorCheckInterval(kErrorCheckFrames);
    if (renderer_->Init(*engine_)) return true;
    renderer_.reset();
    return false;
}

void WebRunner::ContextLost() {
    if (!engine_ || finished_) return;
    // What the renderer made went with the context; it is made again, from what the game holds,
    // when the context comes back. Meanwhile the game waits behind the pause card.
    renderer_.reset();
    input_->Pause();
    engine::EngineLog::Log("The page's WebGL context was lost; the game is paused");
}

void WebRunner::ContextRestored() {
    if (!engine_ || finished_) return;
    if (!MakeRenderer()) {
        engine::EngineLog::LogError("The renderer does not start again on the restored context");
        return;
    }
    input_->Redraw();
    engine::EngineLog::Log("The page's WebGL context is back");
}

void WebRunner::Frame(void* self) { static_cast<WebRunner*>(self)->Step(); }

void WebRunner::Step() {
    if (finished_) return;
    engine::Engine& engine = *engine_;
    const double frameStart = Seconds();
    input_->BeginFrame();
    if (input_->paused() != audioPaused_) {
        audioPaused_ = input_->paused();
        audio_->SetPaused(audioPaused_);
    }
    if (frameStart - lastPersist_ >= kPersistSeconds) {
        lastPersist_ = frameStart;
        skypaw_persist();
    }
    if (input_->paused()) {
        // Nothing runs while the page is away; the still picture is drawn again when asked.
        if (input_->TakeRedraw() && renderer_)
            renderer_->Render(engine, input_->width(), input_->height());
        lastStart_ = frameStart;
        return;
    }
    double dt = frames_ == 0 ? engine.TargetFrameTime() : frameStart - lastStart_;
    const double interval = frameStart - lastStart_;
    lastStart_ = frameStart;
    dt = std::clamp(dt, 0.0, kMaxFrameTime);
    // A faster run steps the engine's own frame length, as the headless runner does, so its
    // game time does not depend on how fast the browser draws.
    if (options_.stepsPerFrame > 1) dt = engine.TargetFrameTime();
    bool last = false;
    const int steps = std::max(1, options_.stepsPerFrame);
    for (int i = 0; i < steps && !last && !engine.quitRequested(); ++i) {
        double step = dt;
        if (options_.seconds >= 0) {
            const double remaining = options_.seconds - (engine.time() - startTime_);
            if (step >= remaining - 1e-9) {
                step = std::max(remaining, 0.0);
                last = true;
            }
        }
        // Only the animation frame's last step is drawn.
        drawing_ = i + 1 == steps || last;
        if (beforeFrame_) beforeFrame_();
        engine.Step(step);
        audio_->Pump(engine.audio());
        ++frames_;
    }
    drawing_ = true;
    const double workEnd = Seconds();
    if (!firstFrameSeen_) {
        firstFrameSeen_ = true;
        stats_.SetFirstFrame(workEnd);  // from the page's navigation start
        skypaw_first_frame();
    }
    stats_.Add(interval, workEnd - frameStart, renderer_ ? renderer_->stats().drawCalls : 0);
    if (last || engine.quitRequested()) Finish();
}

void WebRunner::Finish() {
    finished_ = true;
    emscripten_cancel_main_loop();
    engine_->Quit();
    skypaw_persist();
    if (options_.onEnd)
        options_.onEnd(frames_, engine_->time() - startTime_, Seconds() - runStart_,
                       stats_.Summary());
}

void WebRunner::PageHide() {
    if (!engine_ || finished_) return;
    input_->Activity(false, input_->focused());
    engine_->prefs().Save();
    skypaw_persist();
}

}  // namespace platform

// The canvas's context listeners: 0 when it is lost, 1 when it is back.
extern "C" EMSCRIPTEN_KEEPALIVE void skypaw_web_context(int restored) {
    if (!platform::g_runner) return;
    if (restored)
        platform::g_runner->ContextRestored();
    else
        platform::g_runner->ContextLost();
}

// The page calls this from its pagehide listener.
extern "C" EMSCRIPTEN_KEEPALIVE void skypaw_web_page_hide() {
    if (platform::g_runner) platform::g_runner->PageHide();
}
