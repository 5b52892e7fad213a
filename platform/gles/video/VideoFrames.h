#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Picture.h"

namespace platform {

// A playing video file as a stream of RGBA frames, looping at the video's pace. The desktop
// decodes with FFmpeg's libraries; the browser plays it in a video element.
class VideoFrames {
  public:
    virtual ~VideoFrames() = default;
    // Moves the newest frame into out when one arrived since the last call.
    virtual bool TakeFrame(engine::Picture& out) = 0;
    virtual bool failed() const = 0;
    virtual std::string error() const = 0;
    // Failed because nothing can play videos here, whatever the file holds.
    virtual bool librariesMissing() const = 0;
};

// Starts playing a file.
using VideoOpener = std::function<std::unique_ptr<VideoFrames>(const std::string& path)>;

}  // namespace platform
