#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// Downloaded videos are untrusted, and a host that answers with an empty body, an error page or a
// cut-off file must not leave it cached in place of the video. What is kept must be an MP4 that
// holds a video track: its boxes fill the file exactly, the first is the file type, and the movie
// box holds a track whose handler is "vide".
class VideoContainer {
  public:
    // Whether data is such a file; the reason goes to error when it is not.
    static bool IsPlayableMp4(const std::uint8_t* data, std::size_t size,
                              std::string* error = nullptr);
};

}  // namespace engine
