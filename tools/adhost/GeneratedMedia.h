#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace adhost {

// Pictures and a video made by the host itself, so the repository holds no binary files.
struct GeneratedMedia {
    using Bytes = std::vector<std::uint8_t>;

    // A poster of the given size: a diagonal gradient between two colours with a band across it.
    // "png" or "jpg".
    static Bytes Poster(int width, int height, std::uint32_t fromRgb, std::uint32_t toRgb,
                        const std::string& format);
    // A short looping MP4 (MPEG-4 video): a ball crossing a gradient, frames x frames at fps.
    // Empty with the reason in error when the encoder is missing.
    static Bytes LoopingVideo(int width, int height, int frames, int fps, std::string& error);
};

}  // namespace adhost
