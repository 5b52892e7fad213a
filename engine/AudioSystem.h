#pragma once
#include <functional>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Ref.h"

namespace engine {

class AudioSource;

struct AudioEvent {
    enum class Kind { OneShot, Play, Stop } kind;
    Ref<AudioSource> source;
    AudioClipPtr clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
};

// Collects what the game asked to play this frame; a mixer backend drains it.
class AudioSystem {
  public:
    void Post(AudioEvent e);
    std::vector<AudioEvent> Drain();
    // A backend that wants the events sets this; without one, events are counted and dropped.
    bool collecting = false;
    long playedCount() const { return played_; }
    const std::vector<AudioClipPtr>& recentClips() const { return recent_; }

  private:
    std::vector<AudioEvent> events_;
    std::vector<AudioClipPtr> recent_;  // last clips played once, for tests and tools
    long played_ = 0;
};

}  // namespace engine
