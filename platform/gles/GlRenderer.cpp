#include "platform/gles/GlRenderer.h"

#include <cstring>
#include <string>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace platform {

bool GlRenderer::Init(engine::Engine& engine) {
    return scene_.Init(&textures_) && ui_.Init(&textures_, engine.ui());
}

void GlRenderer::Render(engine::Engine& engine, int width, int height) {
    stats_.Reset();
    // From the second frame on, the boot splash being on screen: every program and state is
    // drawn once under a frame, which then clears it; one step a frame, so the splash moves on.
    if (warmStep_ >= 0 && warmFrames_++ >= 1) {
        const bool scene = scene_.WarmUp(warmStep_, width, height, stats_);
        const bool ui = ui_.WarmUp(warmStep_, width, height, stats_);
        warmStep_ = scene || ui ? warmStep_ + 1 : -1;
    }
    scene_.Render(engine, width, height, stats_);
    ui_.Render(engine, width, height, stats_);
    // One line for the first GL error, not one a frame.
    if (errorLogged_ || framesDrawn_++ % errorCheckInterval_ != 0) return;
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        errorLogged_ = true;
        engine::EngineLog::LogError("OpenGL error " + std::to_string(err) +
                                    " while drawing a frame");
    }
}

engine::Picture GlRenderer::ReadPixels(int width, int height) const {
    engine::Picture pic;
    if (width <= 0 || height <= 0) return pic;
    pic.width = width;
    pic.height = height;
    pic.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::vector<std::uint8_t> raw(pic.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        engine::EngineLog::LogError("The frame cannot be read back (OpenGL error " +
                                    std::to_string(err) + ")");
        return {};
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // GL rows start at the bottom.
    for (int y = 0; y < height; ++y)
        std::memcpy(&pic.rgba[static_cast<std::size_t>(y) * row],
                    &raw[static_cast<std::size_t>(height - 1 - y) * row], row);
    for (std::size_t i = 3; i < pic.rgba.size(); i += 4) pic.rgba[i] = 255;
    return pic;
}

}  // namespace platform
