#include "platform/gles/ui/UiAtlas.h"

#include <algorithm>
#include <cstring>

namespace platform {

UiAtlas::~UiAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool UiAtlas::Init(int height, int maxHeight) {
    height_ = std::clamp(height, 1, kMaxHeight);
    maxHeight_ = std::clamp(maxHeight, height_, kMaxHeight);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Left unfilled: nothing is read but the regions handed out, each uploaded with its cleared
    // padding (filling it took a good part of a start).
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(InternalFormat()), kWidth, height_, 0,
                 Format(), GL_UNSIGNED_BYTE, nullptr);
    SetSampling();
    return texture_ != 0;
}

void UiAtlas::SetSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool UiAtlas::Allocate(int w, int h, Region& out) {
    int pw = w + kPad * 2, ph = h + kPad * 2;
    if (w <= 0 || h <= 0 || pw > kWidth || ph > height_) return false;
    // Shelves are rounded up to 8 px so texts of similar size share them.
    int shelfH = (ph + 7) / 8 * 8;
    for (Shelf& s : shelves_) {
        if (s.h == shelfH && s.x + pw <= kWidth) {
            out = {s.x + kPad, s.y + kPad, w, h};
            s.x += pw;
            return true;
        }
    }
    if (nextShelfY_ + shelfH > height_) return false;
    shelves_.push_back({nextShelfY_, shelfH, pw});
    out = {kPad, nextShelfY_ + kPad, w, h};
    nextShelfY_ += shelfH;
    return true;
}

void UiAtlas::Upload(const Region& r, const std::uint8_t* texels) {
    // The padding is cleared too: a wiped atlas still holds old pixels there, which filtering
    // would bleed into the edges.
    int pw = r.w + kPad * 2, ph = r.h + kPad * 2;
    const auto rowW = static_cast<std::size_t>(pw), w = static_cast<std::size_t>(r.w);
    const std::size_t ch = channels();
    std::vector<std::uint8_t> padded(rowW * static_cast<std::size_t>(ph) * ch, 0);
    for (int y = 0; y < r.h; ++y)
        std::memcpy(&padded[(static_cast<std::size_t>(y + kPad) * rowW + kPad) * ch],
                    texels + static_cast<std::size_t>(y) * w * ch, w * ch);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x - kPad, r.y - kPad, pw, ph, Format(), GL_UNSIGNED_BYTE,
                    padded.data());
}

void UiAtlas::Wipe() {
    shelves_.clear();
    nextShelfY_ = 0;
    ++generation_;
    lastWipe_ = frame_;
}

bool UiAtlas::Grow() {
    if (height_ >= maxHeight_ || !texture_) return false;
    if (beforeGrow) beforeGrow();
    const int grown = std::min(maxHeight_, height_ + kGrowStep);
    // GL cannot resize a texture in place: the taller one is made beside it and what the old one
    // holds is copied across, once, through a framebuffer reading the old one.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLuint taller = 0, fbo = 0;
    glGenTextures(1, &taller);
    glBindTexture(GL_TEXTURE_2D, taller);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(InternalFormat()), kWidth, grown, 0, Format(),
                 GL_UNSIGNED_BYTE, nullptr);
    SetSampling();
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kWidth, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture_);
    texture_ = taller;
    height_ = grown;
    return true;
}

}  // namespace platform
