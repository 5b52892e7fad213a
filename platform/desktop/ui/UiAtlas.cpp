#include "platform/desktop/ui/UiAtlas.h"

#include <cstring>

namespace platform {

UiAtlas::~UiAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool UiAtlas::Init(int reservedHeight) {
    reserved_ = reservedHeight;
    nextShelfY_ = reservedHeight;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Left unfilled: nothing is read but the regions handed out, each uploaded with its cleared
    // padding (filling 16 MiB took a good part of a start).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture_ != 0;
}

bool UiAtlas::Allocate(int w, int h, Region& out) {
    int pw = w + kPad * 2, ph = h + kPad * 2;
    if (w <= 0 || h <= 0 || pw > kSize || ph > kSize - reserved_) return false;
    // Shelves are rounded up to 8 px so texts of similar size share them.
    int shelfH = (ph + 7) / 8 * 8;
    for (Shelf& s : shelves_) {
        if (s.h == shelfH && s.x + pw <= kSize) {
            out = {s.x + kPad, s.y + kPad, w, h};
            s.x += pw;
            return true;
        }
    }
    if (nextShelfY_ + shelfH > kSize) return false;
    shelves_.push_back({nextShelfY_, shelfH, pw});
    out = {kPad, nextShelfY_ + kPad, w, h};
    nextShelfY_ += shelfH;
    return true;
}

void UiAtlas::Upload(const Region& r, const std::uint8_t* rgba) {
    // The padding is cleared too: a wiped atlas still holds old pixels there, which filtering
    // would bleed into the edges.
    int pw = r.w + kPad * 2, ph = r.h + kPad * 2;
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(pw) * ph * 4, 0);
    for (int y = 0; y < r.h; ++y)
        std::memcpy(&padded[(static_cast<std::size_t>(y + kPad) * pw + kPad) * 4],
                    rgba + static_cast<std::size_t>(y) * r.w * 4,
                    static_cast<std::size_t>(r.w) * 4);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x - kPad, r.y - kPad, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE,
                    padded.data());
}

void UiAtlas::WipeDynamic() {
    shelves_.clear();
    nextShelfY_ = reserved_;
    ++generation_;
}

}  // namespace platform
