#pragma once
#include <memory>

#include "engine/Widget.h"

namespace engine {

struct Picture;
class PictureAsset;

// Shows a decoded picture (or a video's frames when a video player sits on the same object).
class RawImage : public Widget {
  public:
    std::shared_ptr<const Picture> texture;
    // A picture kept by the picture memory: while this widget is about to be seen it is asked
    // for at the size it is drawn, and texture takes it once it is decoded (until then the
    // widget keeps what it showed).
    std::shared_ptr<PictureAsset> picture;

    void Update() override;
    // Whether the widget lies in, or within one view's height of, every scroll view it sits in.
    bool AboutToShow() const;
};

}  // namespace engine
