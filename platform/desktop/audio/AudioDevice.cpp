/*
 * Opens the default SDL audio output, builds a mixer for the rate the device grants and hands the
 * callback's buffers to it. Pump does nothing until Open has made the mixer; from then on it moves
 * queued game events into it on the main thread, while SDL calls Callback on an audio thread.
 */
#include "platform/desktop/audio/AudioDevice.h"

#include <string>

#include "engine/AudioSystem.h"
#include "engine/EngineLog.h"

namespace platform {

// The device closes first, which ends the callbacks; mixer_ is destroyed after this body and must
// not be in use by then.
AudioDevice::~AudioDevice() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::EngineLog::Log(std::string("No audio: ") + SDL_GetError());
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    // SDL converts format and channels for us; only the rate may differ, and the mixer resamples.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        engine::EngineLog::Log(std::string("No audio device: ") + SDL_GetError());
        return false;
    }
    // SDL opens devices paused, so the mixer is in place before the first callback can run.
    mixer_ = std::make_unique<AudioMixer>(have.freq);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::Callback(void* self, Uint8* stream, int len) {
    auto* d = static_cast<AudioDevice*>(self);
    // A frame is two floats, 8 bytes: len 8192 gives 1024 frames.
    int frames = len / static_cast<int>(sizeof(float) * 2);
    if (d->mixer_)
        d->mixer_->Mix(reinterpret_cast<float*>(stream), frames);
    else
        SDL_memset(stream, 0, static_cast<std::size_t>(len));
}

void AudioDevice::SetPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioDevice::Pump(engine::AudioSystem& audio) {
    if (!mixer_) return;
    audio.collecting = true;
    for (const auto& e : audio.Drain()) mixer_->Apply(e);
    mixer_->Update();
}

}  // namespace platform
