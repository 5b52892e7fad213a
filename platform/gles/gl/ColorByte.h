#pragma once
#include <algorithm>
#include <cstdint>

namespace platform {

// A colour channel of 0..1 as the byte a vertex carries.
inline std::uint8_t ColorByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace platform
