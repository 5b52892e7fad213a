#pragma once
#include <SDL.h>

#include <memory>

#include "platform/gles/audio/AudioMixer.h"

namespace engine {
class AudioSystem;
}

namespace platform {

// The SDL audio output feeding our mixer. Without a device (a server, CI, a virtual display)
// the game runs silent: Open fails quietly and Pump drops nothing because nobody collects.
class AudioDevice {
  public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool Open();
    bool isOpen() const { return device_ != 0; }
    // Once a frame: takes the game's audio events into the mixer.
    void Pump(engine::AudioSystem& audio);
    // In the background the game falls silent, as it does on a phone.
    void SetPaused(bool paused);
    AudioMixer* mixer() { return mixer_.get(); }

  private:
    static void Callback(void* self, Uint8* stream, int len);
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    std::unique_ptr<AudioMixer> mixer_;
};

}  // namespace platform
