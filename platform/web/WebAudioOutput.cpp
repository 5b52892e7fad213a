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
// The mixer runs on the page's thread, the only one this build has; its blocks go to an audio
// worklet, which plays them and asks for more before its queue runs dry. The queue and the
// browser's own latency together are kept within kQueueSeconds (two blocks at least). Pages of other
// http:// addresses have no worklets (they are for secure contexts): there a script processor
// pulls the blocks instead.
//
// Browsers start sound only from a gesture, and a touch's pointerdown is none: the context is made
// or resumed at touchend, click or keydown, and again at the next of them whenever it is found
// suspended (a phone suspends it while the page is hidden) and the game is not paused.

// The worklet's source, kept for skypaw_audio_define_outputs.
EM_JS(void, skypaw_audio_define_worklet, (), {
    Module.skypawAudioSetup = {};
    Module.skypawAudioSetup.worklet = `
        class SkypawOutput extends AudioWorkletProcessor {
            constructor(options) {
                super();
                this.blocks = [];
                this.at = 0;
                this.queued = 0;
                this.asked = 0;
                this.target = options.processorOptions.target;
                this.block = options.processorOptions.block;
                this.port.onmessage = (event) => {
                    this.asked -= event.data.length / 2;
                    this.queued += event.data.length / 2;
                    this.blocks.push(event.data);
                };
                this.ask();
            }
            ask() {
                let want = this.target - this.queued - this.asked;
                if (want < this.block) return;
                want -= want % this.block;
                this.asked += want;
                this.port.postMessage(want);
            }
            process(inputs, outputs) {
                const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
                let i = 0;
                while (i < left.length && this.blocks.length) {
                    const block = this.blocks[0];
                    while (i < left.length && this.at < block.length) {
                        left[i] = block[this.at];
                        right[i] = block[this.at + 1];
                        ++i;
                        this.at += 2;
                    }
                    if (this.at >= block.length) {
                        this.blocks.shift();
                        this.at = 0;
                    }
                }
                this.queued -= i;
                for (; i < left.length; ++i) left[i] = right[i] = 0;
                this.ask();
                return true;
            }
        }
        registerProcessor("skypaw-output", SkypawOutput);`;
});

// The two ways the mixer's blocks reach the speakers, kept for skypaw_audio_listen.
EM_JS(void, skypaw_audio_define_outputs, (int blockFrames, double queueSeconds), {
    const setup = Module.skypawAudioSetup;
    const worklet = setup.worklet;
    const audio = Module.skypawAudio = {context : null, node : null, paused : false,
                                        kind : "", starved : 0};
    // Interleaved stereo from the mixer, copied out of the heap (which may move as it grows).
    const mix = (frames, rate) => {
        const pointer = Module._skypaw_web_mix(frames, rate);
        if (!pointer) return null;
        return HEAPF32.slice(pointer >> 2, (pointer >> 2) + frames * 2);
    };
    const connectWorklet = (context) => {
        // What waits here comes on top of the browser's own latency: together within the goal.
        const base = context.baseLatency || 0;
        const target = Math.max(2 * blockFrames,
                                Math.round(context.sampleRate * Math.max(queueSeconds - base, 0)));
        const url = URL.createObjectURL(new Blob([worklet], {type : "application/javascript"}));
        return context.audioWorklet.addModule(url).then(() => {
            URL.revokeObjectURL(url);
            const node = new AudioWorkletNode(context, "skypaw-output", {
                numberOfInputs : 0, numberOfOutputs : 1, outputChannelCount : [2],
                processorOptions : {target : target, block : blockFrames}});
            node.port.onmessage = (event) => {
                const frames = event.data;
                const samples = mix(frames, context.sampleRate) || new Float32Array(frames * 2);
                node.port.postMessage(samples, [samples.buffer]);
            };
            node.connect(context.destination);
            audio.node = node;
            audio.kind = "worklet";
            audio.queueFrames = target;
        });
    };
    const connectScriptProcessor = (context) => {
        const node = context.createScriptProcessor(2048, 0, 2);
        node.onaudioprocess = (event) => {
            const out = event.outputBuffer;
            const left = out.getChannelData(0), right = out.getChannelData(1);
            const samples = mix(out.length, context.sampleRate);
            for (let i = 0; i < out.length; ++i) {
                left[i] = samples ? samples[2 * i] : 0;
                right[i] = samples ? samples[2 * i + 1] : 0;
            }
        };
        node.connect(context.destination);
        audio.node = node;
        audio.kind = "script-processor";
        audio.queueFrames = 2048;
    };
    setup.connectWorklet = connectWorklet;
    setup.connectScriptProcessor = connectScriptProcessor;
});

// Makes or resumes the context at the gestures that may start sound.
EM_JS(void, skypaw_audio_listen, (), {
    const setup = Module.skypawAudioSetup;
    delete Module.skypawAudioSetup;
    const audio = Module.skypawAudio;
    const connectWorklet = setup.connectWorklet;
    const connectScriptProcessor = setup.connectScriptProcessor;
    const start = () => {
        if (audio.context) {
            const state = audio.context.state;
            if (!audio.paused && (state === "suspended" || state === "interrupted"))
                audio.context.resume().catch(() => {});
            return;
        }
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        let context;
        try {
            context = new Context({latencyHint : "interactive"});
        } catch (e) {
            return;
        }
        audio.context = context;
        const connected = context.audioWorklet && window.AudioWorkletNode
                              ? connectWorklet(context)
                              : Promise.resolve(connectScriptProcessor(context));
        connected.catch((e) => {
            console.warn("Skypaw Bounce: no audio worklet (" + e + "); a script processor plays");
            connectScriptProcessor(context);
        });
        if (audio.paused)
            context.suspend().catch(() => {});
        else
            context.resume().catch(() => {});
    };
    for (const type of ["touchend", "click", "keydown"])
        window.addEventListener(type, start, {capture : true});
    document.addEventListener("visibilitychange", () => {
        if (!document.hidden && audio.context) start();
    });
});

EM_JS(void, skypaw_audio_pause, (int paused), {
    const audio = Module.skypawAudio;
    audio.paused = !!paused;
    if (!audio.context) return;
    if (paused)
        audio.context.suspend().catch(() => {});
    else
        audio.context.resume().catch(() => {});
});
// clang-format on

}  // namespace

WebAudioOutput::WebAudioOutput() {
    g_output = this;
    skypaw_audio_define_worklet();
    skypaw_audio_define_outputs(kFramesPerBlock, kQueueSeconds);
    skypaw_audio_listen();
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
