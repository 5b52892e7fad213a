#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A sound: mono samples at a sample rate.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
    float length() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate)
                              : 0;
    }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
