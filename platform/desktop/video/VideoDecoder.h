#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Picture.h"
#include "platform/gles/video/VideoFrames.h"

namespace platform {

class AvLibraries;

// Decodes a video file on a thread of its own, in a loop at the video's pace, keeping only the
// newest frame as RGBA. A file that does not open or decode ends the thread with an error, and so
// do codec libraries that do not load.
class VideoDecoder : public VideoFrames {
  public:
    static constexpr int kMaxSide = 1024;  // larger videos are scaled down
    // Gives the codec libraries; called on the decoder's thread. Empty: AvLibraries::Shared.
    using Loader = std::function<std::shared_ptr<const AvLibraries>()>;
    // Opens the file for reading as the data folder's files are opened (no link, no pipe,
    // checked once open); the descriptor, or -1 with the reason. Empty: the path is opened
    // without following a link at its end.
    using FileOpener = std::function<int(const std::string& path, std::string& why)>;

    explicit VideoDecoder(std::string path, Loader load = {}, FileOpener openFile = {});
    ~VideoDecoder() override;
    // Opens each file with a decoder of its own, sharing the loader and the file opener.
    static VideoOpener Opener(Loader load = {}, FileOpener openFile = {});
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Moves the newest frame into out when one arrived since the last call.
    bool TakeFrame(engine::Picture& out) override;
    bool failed() const override { return failed_.load(); }
    std::string error() const override;
    int framesDecoded() const { return frames_.load(); }
    // Failed because the codec libraries did not load, whatever the file holds.
    bool librariesMissing() const override { return librariesMissing_.load(); }

  private:
    void Run();
    void Fail(std::string why);

    std::string path_;
    Loader load_;
    FileOpener openFile_;
    mutable std::mutex mutex_;
    engine::Picture latest_;
    bool fresh_ = false;
    std::string error_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> librariesMissing_{false};
    std::atomic<int> frames_{0};
    std::thread thread_;
};

}  // namespace platform
