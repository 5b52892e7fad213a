/*
 * Turns pictures into linear-filtered GL textures, keyed by the picture's address and checked
 * against a weak pointer. Get validates, uploads on first use and stamps the entry with the
 * current tick; Collect advances that tick and frees what has expired or gone stale. Callers
 * receive borrowed texture names, and the GL context must be current throughout, destruction
 * included.
 */
#include "platform/gles/gl/PictureTextures.h"

namespace platform {

namespace {
GLuint Upload(int w, int h, const std::uint8_t* rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The default minifying filter expects mipmaps; with a single level uploaded the texture would
    // be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}
}  // namespace

PictureTextures::~PictureTextures() {
    for (auto& [k, e] : entries_) glDeleteTextures(1, &e.texture);
    if (white_) glDeleteTextures(1, &white_);
}

GLuint PictureTextures::White() {
    if (!white_) {
        const std::uint8_t px[4] = {255, 255, 255, 255};
        white_ = Upload(1, 1, px);
    }
    return white_;
}

GLuint PictureTextures::Get(const std::shared_ptr<const engine::Picture>& picture) {
    if (!picture || picture->width <= 0 || picture->height <= 0) return 0;
    // Keeps glTexImage2D from reading past the pixels: a 2x3 picture needs at least 24 bytes.
    if (picture->rgba.size() <
        static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height) * 4)
        return 0;
    auto it = entries_.find(picture.get());
    // A new picture can sit at a freed one's address; the old texture must go before the new
    // upload.
    if (it != entries_.end() && it->second.picture.lock() != picture) {
        glDeleteTextures(1, &it->second.texture);
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        Entry e;
        e.picture = picture;
        e.texture = Upload(picture->width, picture->height, picture->rgba.data());
        it = entries_.emplace(picture.get(), e).first;
    }
    it->second.lastUsed = tick_;
    return it->second.texture;
}

void PictureTextures::Collect() {
    ++tick_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A texture last used at tick 10 survives tick 310 and goes at 311.
        if (it->second.picture.expired() || tick_ - it->second.lastUsed > 300) {
            glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
