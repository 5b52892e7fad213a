#pragma once
#include <memory>
#include <utility>

#include "engine/Picture.h"
#include "platform/gles/gl/PictureTextures.h"
#include "platform/gles/gl/RenderStats.h"
#include "platform/gles/scene/SceneRenderer.h"
#include "platform/gles/ui/UiRenderer.h"

namespace engine {
class Engine;
}

namespace platform {

// Draws one frame of the running engine into the current GL ES context: the world, then the UI.
class GlRenderer {
  public:
    // The front end brings its font and its way of playing videos.
    GlRenderer(std::unique_ptr<FontRasteriser> font, VideoTextures::Opener openVideo)
        : ui_(std::move(font), std::move(openVideo)) {}
    bool Init(engine::Engine& engine);
    void Render(engine::Engine& engine, int width, int height);
    // The frame just drawn (before it is presented), rows top to bottom.
    engine::Picture ReadPixels(int width, int height) const;
    const RenderStats& stats() const { return stats_; }
    // Asks the driver for errors every that many frames (1: each frame). In a browser each ask
    // waits for the GPU process to catch up, as glFinish would.
    void SetErrorCheckInterval(int frames) { errorCheckInterval_ = frames < 1 ? 1 : frames; }

  private:
    PictureTextures textures_;
    SceneRenderer scene_;
    UiRenderer ui_;
    RenderStats stats_;
    bool errorLogged_ = false;
    int errorCheckInterval_ = 1;
    long framesDrawn_ = 0;
    int warmStep_ = 0;  // the next step of the warm-up; -1 once it is done
    int warmFrames_ = 0;
};

}  // namespace platform
