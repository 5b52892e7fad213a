#pragma once
#include <string>

#include "platform/gles/video/VideoFrames.h"

namespace platform {

// A house-advert video played by the browser: a muted, looping video element on the file from
// the data folder, its current picture copied out at each new frame. The browser decodes, so
// the page needs no codec library.
class WebVideo : public VideoFrames {
  public:
    static constexpr int kMaxSide = 1024;  // larger videos are scaled down, as on the desktop

    explicit WebVideo(const std::string& path);
    ~WebVideo() override;
    WebVideo(const WebVideo&) = delete;
    WebVideo& operator=(const WebVideo&) = delete;

    static VideoOpener Opener();

    bool TakeFrame(engine::Picture& out) override;
    bool failed() const override;
    std::string error() const override;
    bool librariesMissing() const override { return false; }

  private:
    int id_;
};

}  // namespace platform
