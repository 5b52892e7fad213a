#pragma once
#include <memory>

#include "engine/Widget.h"

namespace engine {

struct Picture;

// Shows a decoded picture (or a video's frames when a video player sits on the same object).
class RawImage : public Widget {
  public:
    std::shared_ptr<const Picture> texture;
};

}  // namespace engine
