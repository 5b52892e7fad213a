#pragma once
#include <memory>
#include <vector>

#include "platform/gles/audio/AudioMixer.h"

namespace engine {
class AudioSystem;
}

namespace platform {

// The game's own mixer played through Web Audio. Browsers start sound only from a gesture, so
// the page opens the audio context at the first one; until then nothing is mixed.
class WebAudioOutput {
  public:
    // The mixer fills blocks of this many frames; what is queued, with the browser's own
    // latency, stays within kQueueSeconds.
    static constexpr int kFramesPerBlock = 256;
    static constexpr double kQueueSeconds = 0.025;

    WebAudioOutput();
    ~WebAudioOutput();
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    // Hands the game's sound events to the mixer once the context runs.
    void Pump(engine::AudioSystem& audio);
    void SetPaused(bool paused);
    bool running() const { return mixer_ != nullptr; }

    // Called by the page's audio callback: fills the block with interleaved stereo.
    void Mix(int frames, int rate);
    float* block() { return block_.data(); }

  private:
    std::unique_ptr<AudioMixer> mixer_;
    std::vector<float> block_;
};

}  // namespace platform
