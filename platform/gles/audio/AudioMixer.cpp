/*
 * Mixes the playing voices into stereo, with one mutex guarding the voice list between the
 * threads. Apply adds voices or marks them as stopping, Mix advances and fades them and marks the
 * finished ones done, and Update copies live source settings into them and erases those that are
 * done.
 */
#include "platform/gles/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/AudioSource.h"

namespace platform {

double AudioMixer::StepFor(const engine::AudioClip& clip, float pitch) const {
    // A zero or negative pitch would never finish (or run backwards); keep it audible.
    double p = std::clamp(static_cast<double>(pitch), 0.05, 8.0);
    // Clip samples to advance per output frame: a 24000 Hz clip at pitch 1 into 48000 Hz gives
    // 0.5. A clip without a rate counts as having the output's.
    return p * static_cast<double>(clip.sampleRate > 0 ? clip.sampleRate : rate_) / rate_;
}

// Only marks the voices, leaving the fade to Mix. The caller must hold mutex_.
void AudioMixer::StopSource(const void* key) {
    for (Voice& v : voices_)
        if (v.played && v.sourceKey == key) v.stopping = true;
}

void AudioMixer::Apply(const engine::AudioEvent& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    const void* key = e.source.get();
    if (e.kind == engine::AudioEvent::Kind::Stop) {
        if (key) StopSource(key);
        return;
    }
    if (!e.clip || e.clip->samples.empty()) return;
    Voice v;
    v.clip = e.clip;
    v.step = StepFor(*e.clip, e.pitch);
    v.volume = std::max(0.0f, e.volume);
    if (e.kind == engine::AudioEvent::Kind::Play) {
        // A source plays one clip at a time: Play replaces what it was playing.
        if (key) StopSource(key);
        v.played = true;
        v.loop = e.loop;
        v.source = e.source;
        v.sourceKey = key;
    }
    if (static_cast<int>(voices_.size()) >= kMaxVoices) {
        // Out of voices: the oldest one-shot makes room.
        auto it =
            std::find_if(voices_.begin(), voices_.end(), [](const Voice& x) { return !x.played; });
        // New voices go to the end, so the first one-shot found is the oldest. If sources hold
        // every voice, the new sound is dropped.
        if (it == voices_.end()) return;
        voices_.erase(it);
    }
    voices_.push_back(std::move(v));
}

void AudioMixer::Update() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_) {
        if (!v.played || v.stopping) continue;
        engine::AudioSource* s = v.source.get();
        if (!s) {
            v.stopping = true;
            continue;
        }
        v.volume = std::max(0.0f, s->volume);
        v.step = StepFor(*v.clip, s->pitch);
    }
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.done; }),
        voices_.end());
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    // At 48000 Hz the fade lasts 384 frames. The inner max keeps the divisor at 1 or more.
    const float fadeStep = 1.0f / std::max(1.0f, kStopFadeSeconds * static_cast<float>(rate_));
    for (Voice& v : voices_) {
        if (v.done) continue;
        const auto& s = v.clip->samples;
        const double n = static_cast<double>(s.size());
        for (int i = 0; i < frames; ++i) {
            if (v.stopping) {
                v.fade -= fadeStep;
                if (v.fade <= 0) {
                    v.done = true;
                    break;
                }
            }
            // pos is below n here, as the end of each pass wraps it or finishes the voice, and
            // Apply admits no empty clip.
            auto i0 = static_cast<std::size_t>(v.pos);
            std::size_t i1 = i0 + 1;
            // Past the last sample, a loop blends towards its first one and other voices hold the
            // last.
            if (i1 >= s.size()) i1 = v.loop ? 0 : i0;
            float frac = static_cast<float>(v.pos - static_cast<double>(i0));
            const float a = engine::AudioClip::Level(s[i0]), b = engine::AudioClip::Level(s[i1]);
            float x = a + (b - a) * frac;
            float y = x * v.volume * v.fade * masterVolume;
            out[i * 2] += y;
            out[i * 2 + 1] += y;
            v.pos += v.step;
            if (v.pos >= n) {
                if (v.loop) {
                    // Keeps the overshoot so loops stay in time: with 100 samples, 100.5 becomes
                    // 0.5. It also copes with a step longer than the clip.
                    v.pos = std::fmod(v.pos, n);
                } else {
                    v.done = true;
                    break;
                }
            }
        }
    }
    // Clamped once all voices are summed, so loud ones can still cancel out.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// A voice still fading out counts.
int AudioMixer::voiceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Voice& v : voices_) n += v.done ? 0 : 1;
    return n;
}

}  // namespace platform
