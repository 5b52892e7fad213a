#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/adhost/AdvertArt.h"

namespace adhost {

// Pictures and a video made by the host itself, so the repository holds no binary files.
struct GeneratedMedia {
    using Bytes = std::vector<std::uint8_t>;

    // A drawn picture encoded as "png" or "jpg".
    static Bytes Encode(const AdvertArt::Canvas& art, const std::string& format);
    // A short looping MP4 (MPEG-4 video): a ball crossing a gradient, frames x frames at fps.
    // Empty with the reason in error when the encoder is missing.
    static Bytes LoopingVideo(int width, int height, int frames, int fps, std::string& error);
};

}  // namespace adhost
