#pragma once
#include <string>

#include "engine/Component.h"

namespace engine {

// Plays a video file in a loop onto its object's raw image; a backend decodes the frames.
class VideoPlayer : public Component {
  public:
    std::string url;
    bool isLooping = true;

    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }

  private:
    bool playing_ = false;
};

}  // namespace engine
