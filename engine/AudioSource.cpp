/*
 * Turns play and stop requests into events for the audio system, each carrying the volume and
 * pitch of that moment.
 */
#include "engine/AudioSource.h"

#include "engine/AudioSystem.h"
#include "engine/Engine.h"

namespace engine {

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    if (playing_) Stop();
}

void AudioSource::PlayOneShot(const AudioClipPtr& c, float volumeScale) {
    if (!c || !isActiveAndEnabled()) return;
    ++oneShots_;
    Engine::Get().audio().Post(
        {AudioEvent::Kind::OneShot, this, c, volume * volumeScale, pitch, false});
}

void AudioSource::Play() {
    if (!clip || !isActiveAndEnabled()) return;
    playing_ = true;
    Engine::Get().audio().Post({AudioEvent::Kind::Play, this, clip, volume, pitch, loop});
}

void AudioSource::Stop() {
    // Unlike Play, this has no active check, because OnDisable calls it when the source may
    // already count as inactive.
    playing_ = false;
    Engine::Get().audio().Post({AudioEvent::Kind::Stop, this, clip, volume, pitch, loop});
}

}  // namespace engine
