#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A sound: mono 16-bit samples at a sample rate, the sound card's own format and half the memory
// of floats (the game's music alone is 700 KB as floats).
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;

    static constexpr float kFullScale = 32767.0f;
    // A level from -1 to 1 (clamped) as a sample, and back.
    static std::int16_t Sample(float level) {
        if (level != level) return 0;  // NaN
        return static_cast<std::int16_t>(std::clamp(level, -1.0f, 1.0f) * kFullScale +
                                         (level < 0 ? -0.5f : 0.5f));
    }
    static float Level(std::int16_t sample) { return static_cast<float>(sample) / kFullScale; }
    void Assign(const std::vector<float>& levels) {
        samples.resize(levels.size());
        std::transform(levels.begin(), levels.end(), samples.begin(), Sample);
    }

    float length() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate)
                              : 0;
    }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
