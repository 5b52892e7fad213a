#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Canvas;
class Widget;
class Button;
class ScrollView;
struct Picture;

// Lays the screen-space canvases over the screen, finds widgets in draw order and turns the
// first finger's taps into clicks on the topmost interactable button under it.
class UISystem {
  public:
    // Active screen-space canvases by sorting order, then world-space ones.
    std::vector<Canvas*> Canvases() const;
    // Active widgets of a canvas in draw order (parents before children, siblings in order).
    void CollectWidgets(Canvas* canvas, std::vector<Widget*>& out) const;

    // Reference-frame scale and offset for a screen of the given size (aspect kept).
    struct Mapping {
        float scale;
        float offsetX;
        float offsetY;
    };
    static Mapping MapFor(int screenWidth, int screenHeight);
    // The canvas units a screen of that size shows beyond each side of the reference box, per
    // axis (one of the two is 0); margins() is this for the current screen.
    static Vec2 MarginsFor(int screenWidth, int screenHeight);
    Vec2 margins() const;
    Vec2 ScreenToCanvas(Vec2 screen) const;
    Vec2 CanvasToScreen(Vec2 canvas) const;

    Button* ButtonAt(Vec2 screen) const;
    // Called by the engine after input is sampled.
    void ProcessInput();
    // Called by the engine for each canvas attached to an object: taps and renderers ask for the
    // canvases every frame, and a scan of every object for them was a tenth of a headless run.
    void AddCanvas(Canvas* canvas);

    // True while the first finger went down on a widget, so game input can ignore it.
    bool pointerOverUI() const { return pointerOverUI_; }
    int clicksDispatched() const { return clicks_; }

    // Pictures for the sprite shapes a renderer cannot draw by itself (the game's pictograms):
    // the game names each and says how to draw it, a renderer asks for them all when it starts
    // and draws a sprite of that shape as the picture tinted by the widget's colour, keeping its
    // proportions. A source may give null (nothing to draw); names may share one picture.
    using PictureSource = std::function<std::shared_ptr<const Picture>()>;
    void RegisterPictogram(const std::string& name, PictureSource draw) {
        pictograms_[name] = std::move(draw);
    }
    const std::map<std::string, PictureSource>& pictograms() const { return pictograms_; }

  private:
    std::map<std::string, PictureSource> pictograms_;
    mutable std::vector<Ref<Canvas>> canvases_;  // attached ones, destroyed ones dropped lazily
    Ref<Button> pressed_;
    Ref<ScrollView> dragging_;
    Vec2 lastDrag_;
    bool pointerOverUI_ = false;
    int clicks_ = 0;
};

}  // namespace engine
