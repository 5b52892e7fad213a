/*
 * Turns browser events on the canvas and window into the engine's finger events, screen size and
 * pause state. The callbacks scale CSS pixels to canvas pixels and pass them to the WebInput given
 * as their user pointer. Presses and releases first go through resume_, which may hold them back
 * while the game waits; what passes becomes FingerDown, FingerMove or FingerUp. BeginFrame is to
 * run before each engine step: it fits the canvas, reads the insets and reports a changed pause
 * state. Pausing also cancels open fingers, so no drag outlives it.
 */
#include "platform/web/WebInput.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/UISystem.h"

namespace platform {

namespace {

const char* const kCanvas = "#canvas";
enum Kind { kDown = 0, kMove = 1, kUp = 2, kCancel = 3 };

// Asked anew for each event, since zooming the page or moving it to another screen changes the
// ratio.
float Ratio() { return static_cast<float>(emscripten_get_device_pixel_ratio()); }

// clang-format off
// The safe area's insets in CSS pixels (left, top, right, bottom), read off an element padded by
// them; the page asks for viewport-fit=cover, so the canvas lies under the notch and the home bar.
EM_JS(void, skypaw_safe_insets, (float* out), {
    let probe = Module.skypawInsetProbe;
    if (!probe) {
        // The probe stays on Module, so later calls only read its style. getComputedStyle gives
        // the env() paddings as resolved pixel lengths, which parseFloat can take.
        probe = Module.skypawInsetProbe = document.createElement("div");
        probe.style.cssText = "position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;" +
            "padding:env(safe-area-inset-top) env(safe-area-inset-right) " +
            "env(safe-area-inset-bottom) env(safe-area-inset-left)";
        document.body.appendChild(probe);
    }
    const style = getComputedStyle(probe);
    const sides = [style.paddingLeft, style.paddingTop, style.paddingRight, style.paddingBottom];
    for (let i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = parseFloat(sides[i]) || 0;
});

// A phone held sideways shows the game as a narrow column: a card asks for it upright, and the
// game waits under it. True while the card is up.
EM_JS(int, skypaw_sideways_card, (), {
    const sideways = window.matchMedia &&
        matchMedia("(orientation: landscape) and (max-height: 500px) and (pointer: coarse)").matches;
    let card = document.getElementById("turn-card");
    if (sideways && !card) {
        card = document.createElement("div");
        card.id = "turn-card";
        card.textContent = "Turn your phone upright to play";
        card.style.cssText = "position:fixed;inset:0;display:flex;align-items:center;" +
            "justify-content:center;background:rgba(8,10,30,0.92);color:#fff;" +
            "font:bold 22px sans-serif;text-align:center;padding:env(safe-area-inset-top) " +
            "env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left);" +
            "touch-action:none;z-index:5";
        document.body.appendChild(card);
    }
    if (card) card.hidden = !sideways;
    return sideways ? 1 : 0;
});
// clang-format on

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    const int kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? kDown
                     : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? kMove
                     : type == EMSCRIPTEN_EVENT_TOUCHEND  ? kUp
                                                          : kCancel;
    const float r = Ratio();
    // The event also lists fingers that did not change; passing those on would repeat their
    // presses or releases. Client coordinates count from the viewport's corner and no canvas
    // offset is taken off, so the canvas has to start there. At ratio 3, clientX 100 becomes 300.
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        in->Touch(kind, static_cast<int>(t.identifier), static_cast<float>(t.clientX) * r,
                  static_cast<float>(t.clientY) * r);
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    const int kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? kDown
                     : type == EMSCRIPTEN_EVENT_MOUSEUP ? kUp
                                                        : kMove;
    const float r = Ratio();
    static_cast<WebInput*>(self)->Mouse(kind, static_cast<float>(e->clientX) * r,
                                        static_cast<float>(e->clientY) * r, e->button);
    return EM_TRUE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* self) {
    static_cast<WebInput*>(self)->Key();
    // Keys the page has no use for keep their browser meaning (reload, developer tools).
    return std::string_view(e->key) == "Escape" ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* in = static_cast<WebInput*>(self);
    // This event tells only half of the state; the focus half is read back, because Activity
    // stores both. OnFocus does the reverse.
    in->Activity(!e->hidden, in->focused());
    return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* self) {
    auto* in = static_cast<WebInput*>(self);
    in->Activity(in->visible(), type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

}  // namespace

// The browser side keeps the bare this pointer for each callback, so the object must stay at its
// address until the destructor has removed them.
WebInput::WebInput(engine::Engine& engine) : engine_(engine) {
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
    // Moves and releases outside the canvas still belong to a drag that began on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnFocus);
    // A page opened in a background tab sends no event for its first state, so it is asked for
    // here. If the query fails, visible_ stays true.
    EmscriptenVisibilityChangeEvent v{};
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) visible_ = !v.hidden;
}

// Removes the listeners registered through html5.h anywhere in the program, not just those set
// above.
WebInput::~WebInput() { emscripten_html5_remove_all_event_listeners(); }

void WebInput::BeginFrame() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double r = emscripten_get_device_pixel_ratio();
    // Rounded to the nearest pixel: 411.4 CSS pixels at ratio 2.625 are 1079.925, so 1080. A
    // canvas without a box gives 0, raised to 1 so the size is never empty.
    const int w = std::max(1, static_cast<int>(std::lround(cssW * r)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * r)));
    // Setting a canvas's size clears it even when the size is the same, so it is done only on a
    // change, and a redraw is then due.
    if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        emscripten_set_canvas_element_size(kCanvas, w, h);
        redraw_ = true;
    }
    auto& in = engine_.input();
    in.SetScreenSize(width_, height_);
    // The insets change with the size (turning the phone), and are read now and then besides.
    if (redraw_ || ++framesSinceInsets_ >= kInsetFrames) {
        // The counter starts at kInsetFrames, so the first call reads the insets. With no redraw
        // pending, the next reading comes on the 30th call after this one.
        framesSinceInsets_ = 0;
        float css[4] = {0, 0, 0, 0};
        skypaw_safe_insets(css);
        const float ratio = static_cast<float>(r);
        engine_.ui().SetSafeInsets(
            {css[0] * ratio, css[1] * ratio, css[2] * ratio, css[3] * ratio});
        sideways_ = pauseWhenInactive_ && skypaw_sideways_card() != 0;
    }
    if (sideways_) Pause();
    if (engine_.TakePauseRequest() && pauseWhenInactive_) Pause();
    // Comes after the pause checks above, so a pause made in this call reaches the engine now.
    // pausedSent_ limits SetPaused to real changes.
    if (paused() != pausedSent_) {
        pausedSent_ = paused();
        engine_.SetPaused(pausedSent_);
    }
}

bool WebInput::TakeRedraw() {
    const bool r = redraw_;
    redraw_ = false;
    return r;
}

// Becoming visible or focused again only updates the two fields; the pause itself ends in
// ResumeTap or Key.
void WebInput::Activity(bool visible, bool focused) {
    visible_ = visible;
    focused_ = focused;
    if (pauseWhenInactive_ && (!visible_ || !focused_)) {
        Pause();
        // The save happens now, not at the next frame: a hidden page may get no more frames.
        BeginFrame();
    }
}

void WebInput::Pause() {
    if (resume_.Away()) redraw_ = true;
    CancelDrag();
}

void WebInput::CancelDrag() {
    auto& in = engine_.input();
    // fingers_ holds no positions, so cancelled touches end at the last mouse position. Their
    // later moves and releases find no entry in the emptied map and are dropped.
    if (mouseDown_) {
        mouseDown_ = false;
        in.FingerUp(0, in.mousePosition(), true);
    }
    for (auto& [browserId, id] : fingers_) in.FingerUp(id, in.mousePosition(), true);
    fingers_.clear();
}

// A visible page can be tapped: the tap itself gives it the focus.
bool WebInput::ResumeTap(bool down) {
    // Comparing before and after shows whether this press ended the wait. If focused_ stayed false
    // then, the next visibility event would hand it to Activity and pause the game again. A true
    // result tells the caller to keep the event from the game.
    const bool waiting = resume_.awaiting();
    const bool held = resume_.Press(down, visible_ && !sideways_);
    if (waiting && !resume_.awaiting()) focused_ = true;
    return held;
}

void WebInput::Key() {
    const bool waiting = resume_.awaiting();
    resume_.Key(visible_ && !sideways_);
    if (waiting && !resume_.awaiting()) focused_ = true;
}

void WebInput::Touch(int kind, int identifier, float x, float y) {
    // Moves only ask whether they are held, so sliding a finger cannot resume the game.
    if (kind == kMove ? resume_.HoldsMove() : ResumeTap(kind == kDown)) return;
    auto& in = engine_.input();
    const engine::Vec2 p{x, y};
    if (kind == kDown) {
        // The browser's identifiers can be any numbers, so the engine gets small ones: with 1, 2
        // and 3 down, lifting 2 gives the next touch 2 again.
        int id = 1;
        while (std::any_of(fingers_.begin(), fingers_.end(),
                           [&](const auto& f) { return f.second == id; }))
            ++id;
        fingers_[identifier] = id;
        in.FingerDown(id, p);
        return;
    }
    // A touch may be unknown here because its press was held back by the pause or CancelDrag has
    // already ended it.
    auto it = fingers_.find(identifier);
    if (it == fingers_.end()) return;
    if (kind == kMove) {
        in.FingerMove(it->second, p);
    } else {
        in.FingerUp(it->second, p, kind == kCancel);
        fingers_.erase(it);
    }
}

void WebInput::Mouse(int kind, float x, float y, int button) {
    auto& in = engine_.input();
    in.SetMousePresent(true);
    // Only the main button acts as a finger. Moves are let through, as no button changes in them.
    if (kind != kMove && button != 0) return;
    if (kind != kMove && ResumeTap(kind == kDown)) return;
    const engine::Vec2 p{x, y};
    if (kind == kMove) {
        // The position is followed even while paused; the finger moves only during a drag, and
        // pausing clears mouseDown_.
        in.SetMousePosition(p);
        if (mouseDown_) in.FingerMove(0, p);
        return;
    }
    const bool down = kind == kDown;
    in.SetMousePosition(p);
    if (down && !mouseDown_) in.FingerDown(0, p);
    // Releases are heard on the whole window but presses only on the canvas, so a release may have
    // no press here and must not reach the engine.
    if (!down && mouseDown_) in.FingerUp(0, p);
    mouseDown_ = down;
}

}  // namespace platform
