/*
 * Plays the mixer's output in the browser. The page's audio callback asks for one block at a time
 * through the exported C function, which finds the output by a file-level pointer and returns its
 * interleaved buffer. Sound events travel the other way, from the game through Pump into the
 * mixer. The first audio callback creates the mixer, because the context's sample rate is known
 * only then; until it exists, Pump returns without draining the game's events.
 */
#include "platform/web/WebAudioOutput.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/AudioSystem.h"

namespace platform {

namespace {

// The exported C function takes no object, so it finds the output here; when this is null the page
// plays silence.
WebAudioOutput* g_output = nullptr;

// clang-format off
// A script processor: the mixer runs on the page's thread between frames, which is the only
// thread this build has.
EM_JS(void, skypaw_audio_install, (int framesPerBlock), {
    const start = () => {
        if (Module.skypawAudio) return;
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        const context = new Context();
        const node = context.createScriptProcessor(framesPerBlock, 0, 2);
        node.onaudioprocess = (event) => {
            const out = event.outputBuffer;
            const frames = out.length;
            const left = out.getChannelData(0), right = out.getChannelData(1);
            const pointer = Module._skypaw_web_mix(frames, context.sampleRate);
            if (!pointer) {
                left.fill(0);
                right.fill(0);
                return;
            }
            const samples = HEAPF32.subarray(pointer >> 2, (pointer >> 2) + frames * 2);
            for (let i = 0; i < frames; ++i) {
                // Web Audio wants one array per channel, so the pairs are split: frame 3 takes
                // samples[6] for left and samples[7] for right.
                left[i] = samples[2 * i];
                right[i] = samples[2 * i + 1];
            }
        };
        node.connect(context.destination);
        Module.skypawAudio = context;
        context.resume();
    };
    for (const type of ["pointerdown", "touchend", "keydown", "mousedown"])
        window.addEventListener(type, start, {capture : true});
});

// Without a context, before the first tap or key, a pause request has no effect and is not
// remembered.
EM_JS(void, skypaw_audio_pause, (int paused), {
    const context = Module.skypawAudio;
    if (!context) return;
    if (paused)
        context.suspend();
    else
        context.resume();
});
// clang-format on

}  // namespace

WebAudioOutput::WebAudioOutput() {
    g_output = this;
    skypaw_audio_install(kFramesPerBlock);
}

WebAudioOutput::~WebAudioOutput() {
    // A later output may have registered itself since, and its pointer must stay.
    if (g_output == this) g_output = nullptr;
}

void WebAudioOutput::Mix(int frames, int rate) {
    if (!mixer_) mixer_ = std::make_unique<AudioMixer>(rate);
    // Two zeroed floats per frame, so 2048 frames give 4096; a negative count gives an empty
    // block.
    block_.assign(static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f);
    mixer_->Mix(block_.data(), frames);
}

void WebAudioOutput::Pump(engine::AudioSystem& audio) {
    if (!mixer_) return;
    audio.collecting = true;
    for (const auto& e : audio.Drain()) mixer_->Apply(e);
    mixer_->Update();
}

void WebAudioOutput::SetPaused(bool paused) { skypaw_audio_pause(paused ? 1 : 0); }

}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE float* skypaw_web_mix(int frames, int rate) {
    auto* output = platform::g_output;
    if (!output) return nullptr;
    output->Mix(frames, rate);
    return output->block();
}
