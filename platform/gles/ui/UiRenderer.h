#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Text.h"
#include "engine/WidgetStyle.h"
#include "platform/gles/gl/PictureTextures.h"
#include "platform/gles/gl/RenderStats.h"
#include "platform/gles/ui/FontRasteriser.h"
#include "platform/gles/ui/PictogramBand.h"
#include "platform/gles/ui/TextCache.h"
#include "platform/gles/ui/TextLayout.h"
#include "platform/gles/ui/UiAtlas.h"
#include "platform/gles/ui/UiBatch.h"
#include "platform/gles/video/VideoTextures.h"

namespace engine {
class Engine;
class Canvas;
class Camera;
class Widget;
class Image;
class Text;
class Button;
class RawImage;
class UISystem;
struct Sprite;
}  // namespace engine

namespace platform {

// Draws the canvases over the 3D view: world-space canvases at their objects' projected
// positions, then screen-space canvases mapped from 720x1280 with the aspect kept.
class UiRenderer {
  public:
    UiRenderer(std::unique_ptr<FontRasteriser> font, VideoTextures::Opener openVideo)
        : text_(textAtlas_, std::move(font)),
          layout_(text_),
          videos_(std::move(openVideo)),
          pictograms_(pictogramAtlas_) {}
    // The UI system's pictograms are drawn into their atlas as they are first needed.
    bool Init(PictureTextures* textures, const engine::UISystem& ui);
    void Render(engine::Engine& engine, int width, int height, RenderStats& stats);
    // As SceneRenderer::WarmUp, for every quad program with each kind of texture it reads.
    bool WarmUp(int step, int width, int height, RenderStats& stats);

  private:
    // Where one widget lands on the screen and how it is tinted.
    struct Placement {
        engine::Rect rect;  // pixels
        float scale;        // pixels per reference unit (font sizes, radii)
        float dim;          // 1, or less inside a button that cannot be clicked
        bool world;
    };

    void DrawCanvas(engine::Canvas* canvas, engine::Camera* camera, int width, int height);
    void DrawWidget(engine::Widget* w, const Placement& p);
    void DrawSprite(const engine::Sprite* sprite, engine::Color color, const Placement& p,
                    const engine::Image* fill, bool buttonFace);
    // The Text's size, made smaller when it allows that and its widest line overflows the rect.
    int FittingSize(const engine::Text& t, const Placement& p);
    void DrawText(const std::string& markup, int fontSize, engine::Color color,
                  engine::TextAlign align, bool bold, const Placement& p);
    void DrawLabel(const std::string& label, engine::Color color, const Placement& p);
    void DrawUnder(const UiBatch::Quad& q, const Placement& p, bool buttonFace, bool rounded,
                   float minSide);
    bool HasTextChild(const engine::Widget* w) const;
    engine::Color Tint(engine::Color c, float dim) const;

    UiAtlas pictogramAtlas_{UiAtlas::Texels::GreyAlpha};
    UiAtlas textAtlas_{UiAtlas::Texels::Alpha};
    TextCache text_;
    TextLayout layout_;
    UiBatch batch_;
    PictureTextures* textures_ = nullptr;
    VideoTextures videos_;
    PictogramBand pictograms_;
    std::unordered_set<std::string> unknownShapes_;
    bool textOk_ = false;
    const engine::Button* pressed_ = nullptr;
    engine::WidgetStyle style_;  // the UI system's, as this frame found it
    std::vector<engine::Widget*> widgets_;
};

}  // namespace platform
