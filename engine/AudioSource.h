#pragma once
#include "engine/AudioClip.h"
#include "engine/Component.h"

namespace engine {

// Plays clips; only sets what a backend's mixer then plays.
class AudioSource : public Component {
  public:
    AudioClipPtr clip;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool playOnAwake = false;
    bool isMusic = false;

    void OnEnable() override;
    void OnDisable() override;

    // A disabled source plays nothing.
    void PlayOneShot(const AudioClipPtr& c, float volumeScale = 1.0f);
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    int oneShotCount() const { return oneShots_; }

  private:
    bool playing_ = false;
    int oneShots_ = 0;
};

}  // namespace engine
