#pragma once
#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

namespace platform {

// One texture for everything the UI draws from pixels it made itself (pictogram masks, rendered
// text), so a whole screen batches into few draw calls. Pictograms sit in a fixed band at the
// top; text fills shelves below and is wiped all at once when the texture is full.
class UiAtlas {
  public:
    static constexpr int kSize = 2048;
    static constexpr int kPad = 2;

    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
    };

    UiAtlas() = default;
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    bool Init(int reservedHeight);
    GLuint texture() const { return texture_; }
    // Space below the reserved band; false when the texture is full.
    bool Allocate(int w, int h, Region& out);
    void Upload(const Region& r, const std::uint8_t* rgba);
    // Forgets every allocation below the band; regions handed out before are stale from now on.
    void WipeDynamic();
    std::uint32_t generation() const { return generation_; }
    int reservedHeight() const { return reserved_; }

  private:
    struct Shelf {
        int y, h, x;
    };
    GLuint texture_ = 0;
    int reserved_ = 0;
    int nextShelfY_ = 0;
    std::vector<Shelf> shelves_;
    std::uint32_t generation_ = 1;
};

}  // namespace platform
