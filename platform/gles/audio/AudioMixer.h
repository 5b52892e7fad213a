#pragma once
#include <mutex>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSystem.h"
#include "engine/Ref.h"

namespace engine {
class AudioSource;
}

namespace platform {

// Our small mixer: mono clips into interleaved stereo, pitch by resampling (linear), per-voice
// volume, loops, and stops with a short fade so nothing clicks. Events and upkeep run on the
// main thread, Mix on the audio thread.
class AudioMixer {
  public:
    static constexpr int kMaxVoices = 32;
    static constexpr float kStopFadeSeconds = 0.008f;

    explicit AudioMixer(int outputRate) : rate_(outputRate > 0 ? outputRate : 48000) {}

    void Apply(const engine::AudioEvent& e);
    // Follows the live sources (a music volume change is heard at once, a destroyed source
    // stops) and lets go of finished voices.
    void Update();
    void Mix(float* stereo, int frames);

    int voiceCount() const;
    int outputRate() const { return rate_; }
    float masterVolume = 0.8f;

  private:
    struct Voice {
        engine::AudioClipPtr clip;
        engine::Ref<engine::AudioSource> source;  // only for played (not one-shot) voices
        const void* sourceKey = nullptr;
        double pos = 0;
        double step = 1;
        float volume = 1;
        bool loop = false;
        bool played = false;
        float fade = 1;  // towards 0 once stopping
        bool stopping = false;
        bool done = false;
    };
    double StepFor(const engine::AudioClip& clip, float pitch) const;
    void StopSource(const void* key);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    int rate_;
};

}  // namespace platform
