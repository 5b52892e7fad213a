#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/WidgetStyle.h"

namespace engine {

class Canvas;
class Widget;
class Button;
class ScrollView;
struct Picture;

// The first finger as the game's input readers see it, once the screen's widgets had their say.
struct GameTouch {
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;  // screen pixels, as the touch has them
    Vec2 delta;     // since the last frame
    Vec2 start;     // where the finger went down
    // The finger has travelled past the tap slop since it went down: a drag, no longer a tap.
    bool dragged = false;
    bool tapped() const { return phase == TouchPhase::Ended && !dragged; }
};

// Lays the screen-space canvases over the screen, finds widgets in draw order and owns the first
// finger: a press that begins on a widget is the screen's to its end (a tap on a button clicks
// it, a drag on a scroll view scrolls it); any other press is handed to the game's readers
// through gameTouch(). A finger that travels past kTapSlop is a drag: for the game, and for a
// scroll view, which it scrolls instead of tapping what lies in it.
class UISystem {
  public:
    // Canvas units a finger may travel between down and up and still tap.
    static constexpr float kTapSlop = 12.0f;
    // For this long after a click closes what it was on (a popup, a screen), the buttons that
    // lay covered under it ignore presses: a tap too many on the closing button does not land
    // on what it revealed.
    static constexpr double kRevealGuardSeconds = 0.2;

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
    // What of the screen the device's shape covers (a notch, rounded corners, a home bar), in
    // screen pixels from each edge; the front end sets it. insets() gives it in canvas units.
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    void SetSafeInsets(Insets screenPixels) { safeInsets_ = screenPixels; }
    Insets insets() const;
    Vec2 ScreenToCanvas(Vec2 screen) const;
    Vec2 CanvasToScreen(Vec2 canvas) const;

    Button* ButtonAt(Vec2 screen) const;
    // The topmost widget under a screen point that takes presses, or null.
    Widget* WidgetAt(Vec2 screen) const;
    // Called by the engine after input is sampled.
    void ProcessInput();
    // Called by the engine for each canvas attached to an object: taps and renderers ask for the
    // canvases every frame, and a scan of every object for them was a tenth of a headless run.
    void AddCanvas(Canvas* canvas);

    // The first finger this frame when the game may read it: none while no finger is down, and
    // none for a press that is the screen's.
    const std::optional<GameTouch>& gameTouch() const { return gameTouch_; }
    // The button a held finger presses: it went down on it and is over it.
    Button* heldButton() const;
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

    // The look renderers give widgets (lips, shadows, the backdrop rule); the game sets it.
    WidgetStyle style;

  private:
    // Calls visit for each widget under a screen point that takes presses, bottom first.
    template <typename Visit>
    void VisitWidgetsAt(Vec2 screen, Visit visit) const;
    // Who the first finger's press belongs to, from its first frame to its last.
    enum class Owner { Nobody, Screen, Game };
    void BeginPress(const Touch& t);
    void FollowScreenPress(const Touch& t);
    void Click(Button* b);
    void EndPress();
    std::vector<Button*> ActiveButtons() const;

    std::map<std::string, PictureSource> pictograms_;
    Insets safeInsets_;
    mutable std::vector<Ref<Canvas>> canvases_;  // attached ones, destroyed ones dropped lazily
    Owner owner_ = Owner::Nobody;
    int finger_ = 0;  // the finger whose press this is
    Vec2 start_;      // where it went down, screen pixels
    bool dragged_ = false;
    Ref<Button> pressed_;
    Ref<ScrollView> dragging_;
    Vec2 lastDrag_;
    std::optional<GameTouch> gameTouch_;
    // Buttons uncovered by the last closing click, and until when they ignore presses.
    std::vector<Ref<Button>> revealed_;
    double revealedUntil_ = 0;
    int clicks_ = 0;
};

}  // namespace engine
