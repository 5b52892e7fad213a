/*
 * Finds the pair of keys around a time and blends their colours; times outside the keys take the
 * nearest end's colour. The search runs front to back, so the keys must be in ascending order of
 * time.
 */
#pragma once
#include <vector>

#include "engine/Math.h"

namespace engine {

// Colours at keys 0..1, blended linearly between keys.
struct ColorGradient {
    struct Key {
        float time;
        Color color;
    };
    std::vector<Key> keys{{0, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 0}}};

    Color Evaluate(float t) const {
        if (keys.empty()) return {};
        if (t <= keys.front().time) return keys.front().color;
        for (std::size_t i = 1; i < keys.size(); ++i)
            if (t <= keys[i].time) {
                float span = keys[i].time - keys[i - 1].time;
                // With the default keys, t 0.25 gives u 0.25 and alpha 0.75. Two keys at the same
                // time would divide by zero, so u is 0 then.
                float u = span > 0 ? (t - keys[i - 1].time) / span : 0;
                return Color::Lerp(keys[i - 1].color, keys[i].color, u);
            }
        return keys.back().color;
    }
    bool operator==(const ColorGradient& o) const {
        if (keys.size() != o.keys.size()) return false;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i].time != o.keys[i].time || !(keys[i].color == o.keys[i].color)) return false;
        return true;
    }
};

}  // namespace engine
