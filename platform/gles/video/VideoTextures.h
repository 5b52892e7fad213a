#pragma once
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/Picture.h"
#include "engine/Ref.h"
#include "platform/gles/video/VideoFrames.h"

namespace engine {
class VideoPlayer;
}

namespace platform {

// One playing video and one texture per playing video player; the texture takes the newest frame.
class VideoTextures {
  public:
    using Opener = VideoOpener;
    explicit VideoTextures(Opener open) : open_(std::move(open)) {}
    ~VideoTextures();
    VideoTextures(const VideoTextures&) = delete;
    VideoTextures& operator=(const VideoTextures&) = delete;

    enum class State { Waiting, Showing, Failed };
    // The texture of the player's newest frame (0 until the first one arrives).
    GLuint Get(const engine::VideoPlayer& player, State& state);
    // Drops decoders whose player stopped, changed or went away.
    void Collect();

  private:
    struct Entry {
        std::shared_ptr<engine::LifeHandle> life;
        std::string url;
        std::unique_ptr<VideoFrames> decoder;
        engine::Picture frame;
        GLuint texture = 0;
        int width = 0, height = 0;
        bool reported = false;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<const engine::VideoPlayer*, Entry> entries_;
    Opener open_;
    std::unordered_set<std::string> failed_;  // files that did not play: one error each per run
    bool librariesMissing_ = false;           // no video plays: one error for them all
    std::uint64_t tick_ = 0;
};

}  // namespace platform
