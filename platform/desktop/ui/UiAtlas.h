#pragma once
#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// One texture for everything the UI draws from pixels it made itself (pictogram masks, rendered
// text), so a whole screen batches into few draw calls. Pictograms sit in a fixed band at the
// top; text fills shelves below. The texture starts low and grows taller when one screen's text
// does not fit; at its full height text is wiped all at once when it is full. All it holds is
// grey tinted by the quad's colour, so a texel is two bytes, grey and alpha: half the memory of
// RGBA, which a software renderer keeps in the process.
class UiAtlas {
  public:
    static constexpr int kSize = 2048;  // the width, and the full height
    static constexpr int kStartHeight = 1024;
    static constexpr int kGrowStep = 512;
    static constexpr int kPad = 2;
    static constexpr std::size_t kChannels = 2;  // grey, alpha
    // Text wiped again within this many frames does not fit as it is: the texture grows instead.
    static constexpr int kThrashFrames = 120;

    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
    };

    UiAtlas() = default;
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    bool Init(int reservedHeight);
    GLuint texture() const { return texture_; }
    int height() const { return height_; }
    // Texture coordinates of a texel edge, for the texture's size now.
    float U(int x) const { return static_cast<float>(x) / static_cast<float>(kSize); }
    float V(int y) const { return static_cast<float>(y) / static_cast<float>(height_); }
    // Space below the reserved band; false when the texture is full.
    bool Allocate(int w, int h, Region& out);
    // Once a frame, before anything is drawn from the atlas.
    void NextFrame() { ++frame_; }
    // Whether the text band was wiped only a moment ago, so wiping it again buys no lasting room.
    bool thrashing() const { return frame_ - lastWipe_ <= kThrashFrames; }
    // The texture grows taller, keeping every region where it is; false at its full height.
    bool Grow();
    // Runs before the texture grows, so quads already queued with the old coordinates are drawn.
    std::function<void()> beforeGrow;
    // Pixels of kChannels bytes, r.w x r.h, rows top to bottom.
    void Upload(const Region& r, const std::uint8_t* greyAlpha);
    // Forgets every allocation below the band; regions handed out before are stale from now on.
    void WipeDynamic();
    std::uint32_t generation() const { return generation_; }
    int reservedHeight() const { return reserved_; }

  private:
    struct Shelf {
        int y, h, x;
    };
    GLuint texture_ = 0;
    int height_ = 0;
    int reserved_ = 0;
    std::int64_t frame_ = 0;
    std::int64_t lastWipe_ = -kThrashFrames - 1;
    int nextShelfY_ = 0;
    std::vector<Shelf> shelves_;
    std::uint32_t generation_ = 1;
};

}  // namespace platform
