#pragma once
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/Picture.h"

namespace platform {

// GL textures of pictures, uploaded once per picture and dropped when the picture is gone.
class PictureTextures {
  public:
    PictureTextures() = default;
    ~PictureTextures();
    PictureTextures(const PictureTextures&) = delete;
    PictureTextures& operator=(const PictureTextures&) = delete;

    // 0 when the picture is empty or malformed.
    GLuint Get(const std::shared_ptr<const engine::Picture>& picture);
    // A 1x1 white texture, for draws that sample without a picture.
    GLuint White();
    void Collect();

  private:
    struct Entry {
        std::weak_ptr<const engine::Picture> picture;
        GLuint texture = 0;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<const engine::Picture*, Entry> entries_;
    GLuint white_ = 0;
    std::uint64_t tick_ = 0;
};

}  // namespace platform
