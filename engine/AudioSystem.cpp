/*
 * Queues audio events for a backend and tallies one-shots even when nobody collects.
 */
#include "engine/AudioSystem.h"

#include "engine/AudioSource.h"
#include "engine/Engine.h"

namespace engine {

void AudioSystem::Post(AudioEvent e) {
    if (e.kind == AudioEvent::Kind::OneShot) {
        ++played_;
        recent_.push_back(e.clip);
        // The 33rd clip pushes out the oldest.
        if (recent_.size() > 32) recent_.erase(recent_.begin());
    }
    if (collecting) events_.push_back(std::move(e));
}

std::vector<AudioEvent> AudioSystem::Drain() { return std::exchange(events_, {}); }

}  // namespace engine
