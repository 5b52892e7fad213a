#pragma once
#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// A texture for what the UI draws from pixels it made itself, so a whole screen batches into few
// draw calls: one holds the pictogram masks, another the rendered text. All it holds is grey
// tinted by the quad's colour: pictograms keep grey and alpha, two bytes a texel; text is white,
// so it keeps alpha alone, one byte. A software renderer keeps every texel in the process.
// Text fills shelves; a growable atlas starts low and grows taller when one screen's text does
// not fit, and at its full height it is wiped all at once when it is full.
class UiAtlas {
  public:
    enum class Texels { GreyAlpha, Alpha };
    static constexpr int kWidth = 2048;
    static constexpr int kMaxHeight = 2048;
    static constexpr int kGrowStep = 128;
    static constexpr int kPad = 2;
    // Text wiped again within this many frames does not fit as it is: the texture grows instead.
    static constexpr int kThrashFrames = 120;

    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
    };

    explicit UiAtlas(Texels texels) : texels_(texels) {}
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    // A texture height rows tall, growing up to maxHeight.
    bool Init(int height, int maxHeight);
    GLuint texture() const { return texture_; }
    int height() const { return height_; }
    Texels texels() const { return texels_; }
    std::size_t channels() const { return texels_ == Texels::GreyAlpha ? 2 : 1; }
    // Texture coordinates of a texel edge, for the texture's size now.
    float U(int x) const { return static_cast<float>(x) / static_cast<float>(kWidth); }
    float V(int y) const { return static_cast<float>(y) / static_cast<float>(height_); }
    // Space on a shelf; false when the texture is full.
    bool Allocate(int w, int h, Region& out);
    // Once a frame, before anything is drawn from the atlas.
    void NextFrame() { ++frame_; }
    // Whether it was wiped only a moment ago, so wiping it again buys no lasting room.
    bool thrashing() const { return frame_ - lastWipe_ <= kThrashFrames; }
    // The texture grows taller, keeping every region where it is; false at its full height. The
    // taller texture has a new name: only two are alive at once, the old and the new, where a
    // copy kept under the old name took three. texture() names it from then on.
    bool Grow();
    // Runs before the texture grows, so quads already queued with the old name and coordinates
    // are drawn.
    std::function<void()> beforeGrow;
    // Pixels of channels() bytes, r.w x r.h, rows top to bottom.
    void Upload(const Region& r, const std::uint8_t* texels);
    // Forgets every allocation; regions handed out before are stale from now on.
    void Wipe();
    std::uint32_t generation() const { return generation_; }

  private:
    GLenum InternalFormat() const { return texels_ == Texels::GreyAlpha ? GL_RG8 : GL_R8; }
    GLenum Format() const { return texels_ == Texels::GreyAlpha ? GL_RG : GL_RED; }
    static void SetSampling();  // of the bound texture

    struct Shelf {
        int y, h, x;
    };
    Texels texels_;
    GLuint texture_ = 0;
    int height_ = 0;
    int maxHeight_ = 0;
    std::int64_t frame_ = 0;
    std::int64_t lastWipe_ = -kThrashFrames - 1;
    int nextShelfY_ = 0;
    std::vector<Shelf> shelves_;
    std::uint32_t generation_ = 1;
};

}  // namespace platform
