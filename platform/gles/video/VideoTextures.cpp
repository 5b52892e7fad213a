/*
 * Gives each video player a GL texture holding its newest frame, starting a decoder the first time
 * that player is asked for. Entries are keyed by the player's address, so Get checks the life
 * handle and the URL before it reuses one. Get stamps an entry with the current tick and Collect
 * advances the tick, so an entry that is no longer asked for ages out. Textures are made, filled
 * and deleted here, so the GL context must be current for these calls and for the destructor.
 */
#include "platform/gles/video/VideoTextures.h"

#include "engine/EngineLog.h"
#include "engine/Printable.h"
#include "engine/VideoPlayer.h"

namespace platform {

VideoTextures::~VideoTextures() {
    for (auto& [k, e] : entries_)
        if (e.texture) glDeleteTextures(1, &e.texture);
}

GLuint VideoTextures::Get(const engine::VideoPlayer& player, State& state) {
    auto it = entries_.find(&player);
    // A new player may be allocated at a dead one's address, so the key alone does not identify
    // it. A changed URL needs another decoder too.
    if (it != entries_.end() &&
        (it->second.life != player.lifeHandle() || it->second.url != player.url)) {
        if (it->second.texture) glDeleteTextures(1, &it->second.texture);
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        if (librariesMissing_ || failed_.count(player.url)) {
            state = State::Failed;
            return 0;
        }
        Entry e;
        e.life = player.lifeHandle();
        e.url = player.url;
        e.decoder = open_ ? open_(player.url) : nullptr;
        // No entry is stored without a decoder, so the next Get calls the opener again.
        if (!e.decoder) {
            state = State::Failed;
            return 0;
        }
        it = entries_.emplace(&player, std::move(e)).first;
    }
    Entry& e = it->second;
    e.lastUsed = tick_;
    if (e.decoder->failed()) {
        // The failed entry stays in the map and Get comes back here on later calls; the flag keeps
        // the error to one log line.
        if (!e.reported) {
            e.reported = true;
            if (!e.decoder->librariesMissing()) {
                engine::EngineLog::LogError(
                    "The video " + engine::Printable(e.url, 300) +
                    " does not play: " + engine::Printable(e.decoder->error()));
                failed_.insert(e.url);
            } else if (!librariesMissing_) {
                // Decoders started together all fail the same way: one line says it.
                engine::EngineLog::LogError("Videos do not play: " + e.decoder->error());
                librariesMissing_ = true;
            }
        }
        state = State::Failed;
        return 0;
    }
    if (e.decoder->TakeFrame(e.frame)) {
        if (!e.texture) {
            glGenTextures(1, &e.texture);
            glBindTexture(GL_TEXTURE_2D, e.texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // An entry starts at 0x0, so its first frame allocates the storage. Later frames of the
        // same size only overwrite it, and a change such as 640x360 to 1280x720 allocates again.
        if (e.frame.width != e.width || e.frame.height != e.height) {
            e.width = e.frame.width;
            e.height = e.frame.height;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, e.frame.rgba.data());
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, e.width, e.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            e.frame.rgba.data());
        }
    }
    state = e.texture ? State::Showing : State::Waiting;
    return e.texture;
}

void VideoTextures::Collect() {
    ++tick_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        // Last used at tick 5, an entry survives the Collects that reach 6 and 7 and is dropped at
        // 8, where 8 - 5 exceeds 2.
        if (!e.life->alive || tick_ - e.lastUsed > 2) {
            if (e.texture) glDeleteTextures(1, &e.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
