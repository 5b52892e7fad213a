/*
 * Turns the first finger into button clicks, scrolling or a touch for the game, and converts
 * between screen pixels and canvas units. Canvas and widget lists are rebuilt on each query, in
 * draw order, so the last match is the topmost one. ProcessInput drives a press frame by frame:
 * BeginPress picks its owner, FollowScreenPress scrolls and clicks, and EndPress clears it. The
 * owner, the pressed button and the dragged scroll view persist between frames.
 */
#include "engine/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CastMemo.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ScrollView.h"
#include "engine/Widget.h"

namespace engine {

void UISystem::AddCanvas(Canvas* canvas) { canvases_.emplace_back(canvas); }

std::vector<Canvas*> UISystem::Canvases() const {
    // Dropping dead refs first lets the loop below dereference each one without a null check;
    // canvases_ is mutable for this.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.get();
        const SceneObject* o = c->gameObject();
        // An object's first canvas speaks for it, as GetComponent finds it.
        if (o->activeInHierarchy() && !o->destroyPending() && o->GetComponent<Canvas>() == c &&
            c->enabled() &&
            !(o->transform().parent() &&
              o->transform().parent()->gameObject()->GetComponentInParent<Canvas>()))
            out.push_back(c);
    }
    // In the engine's order of objects, which the sort below keeps among equals.
    std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        return a->gameObject()->slot() < b->gameObject()->slot();
    });
    // A canvas inside another canvas draws as part of the outer one's tree.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->worldSpace != b->worldSpace) return b->worldSpace;
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

namespace {
// Pre-order walk: an inactive object cuts off its whole subtree, while a disabled widget is left
// out alone and its children are still visited.
void Collect(Transform* t, std::vector<Widget*>& out) {
    SceneObject* o = t->gameObject();
    if (!o->activeInHierarchy()) return;
    for (auto& c : o->components())
        if (auto* w = CastMemo<Widget>::Get(c.get()))
            if (w->enabled() && !w->destroyed()) out.push_back(w);
    for (Transform* ch : t->children()) Collect(ch, out);
}
}  // namespace

void UISystem::CollectWidgets(Canvas* canvas, std::vector<Widget*>& out) const {
    Collect(canvas->transform(), out);
}

UISystem::Mapping UISystem::MapFor(int w, int h) {
    // The smaller ratio fits the whole reference box. With a 720x1280 box, a 1080x2400 screen
    // gives min(1.5, 1.875) = 1.5, offsetX 0 and offsetY (2400 - 1920) / 2 = 240.
    float s = std::min(static_cast<float>(w) / Canvas::kReferenceWidth,
                       static_cast<float>(h) / Canvas::kReferenceHeight);
    return {s, (static_cast<float>(w) - Canvas::kReferenceWidth * s) * 0.5f,
            (static_cast<float>(h) - Canvas::kReferenceHeight * s) * 0.5f};
}

Vec2 UISystem::MarginsFor(int w, int h) {
    Mapping m = MapFor(w, h);
    // A zero-sized screen has scale 0, which must not reach the division. For 1080x2400 the result
    // is {0, 160}.
    if (!(m.scale > 0)) return {0, 0};
    return {m.offsetX / m.scale, m.offsetY / m.scale};
}

Vec2 UISystem::margins() const {
    auto& in = Engine::Get().input();
    return MarginsFor(in.screenWidth(), in.screenHeight());
}

UISystem::Insets UISystem::insets() const {
    auto& in = Engine::Get().input();
    const Mapping m = MapFor(in.screenWidth(), in.screenHeight());
    if (!(m.scale > 0)) return {};
    return {safeInsets_.left / m.scale, safeInsets_.top / m.scale, safeInsets_.right / m.scale,
            safeInsets_.bottom / m.scale};
}

Vec2 UISystem::ScreenToCanvas(Vec2 p) const {
    auto& in = Engine::Get().input();
    Mapping m = MapFor(in.screenWidth(), in.screenHeight());
    return {(p.x - m.offsetX) / m.scale, (p.y - m.offsetY) / m.scale};
}

Vec2 UISystem::CanvasToScreen(Vec2 p) const {
    auto& in = Engine::Get().input();
    Mapping m = MapFor(in.screenWidth(), in.screenHeight());
    return {p.x * m.scale + m.offsetX, p.y * m.scale + m.offsetY};
}

template <typename Visit>
void UISystem::VisitWidgetsAt(Vec2 screen, Visit visit) const {
    Vec2 p = ScreenToCanvas(screen);
    std::vector<Widget*> widgets;
    for (Canvas* c : Canvases()) {
        if (c->worldSpace) continue;
        widgets.clear();
        CollectWidgets(c, widgets);
        for (Widget* w : widgets)
            if (w->raycastTarget && w->CanvasRect().Contains(p) && w->VisibleAt(p)) visit(w);
    }
}

Widget* UISystem::WidgetAt(Vec2 screen) const {
    Widget* hit = nullptr;
    VisitWidgetsAt(screen, [&](Widget* w) { hit = w; });
    return hit;
}

Button* UISystem::ButtonAt(Vec2 screen) const {
    Button* hit = nullptr;
    VisitWidgetsAt(screen, [&](Widget* w) {
        // The topmost widget under the finger decides; only an interactable button takes it.
        // A widget inside the hit button (its label) leaves the hit alone; anything else on
        // top blocks the buttons below it.
        if (auto* b = CastMemo<Button>::Get(w))
            hit = b->interactable ? b : nullptr;
        else if (!(hit && w->transform()->IsChildOf(hit->transform())))
            hit = nullptr;
    });
    return hit;
}

std::vector<Button*> UISystem::ActiveButtons() const {
    std::vector<Button*> out;
    std::vector<Widget*> widgets;
    for (Canvas* c : Canvases()) {
        if (c->worldSpace) continue;
        widgets.clear();
        CollectWidgets(c, widgets);
        for (Widget* w : widgets)
            if (auto* b = CastMemo<Button>::Get(w)) out.push_back(b);
    }
    return out;
}

Button* UISystem::heldButton() const {
    if (owner_ != Owner::Screen || !pressed_) return nullptr;
    auto& in = Engine::Get().input();
    if (in.touchCount() == 0) return nullptr;
    const Touch t = in.GetTouch(0);
    if (t.fingerId != finger_ || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
        return nullptr;
    // The hit is looked up afresh, so a finger that slid off, a button no longer interactable or a
    // panel now covering it gives null, while the press itself goes on.
    return ButtonAt(t.position) == pressed_.get() ? pressed_.get() : nullptr;
}

// Leaves gameTouch_ alone, so the game can still read the final touch of a press ended in the same
// frame; finger_, start_ and lastDrag_ are rewritten when the next press begins.
void UISystem::EndPress() {
    owner_ = Owner::Nobody;
    pressed_.reset();
    dragging_.reset();
    dragged_ = false;
}

void UISystem::BeginPress(const Touch& t) {
    EndPress();
    finger_ = t.fingerId;
    start_ = t.position;
    // Any widget that takes presses claims the finger, button or not, so a plain panel keeps it
    // from the game.
    if (!WidgetAt(t.position)) {
        owner_ = Owner::Game;
        return;
    }
    owner_ = Owner::Screen;
    pressed_ = ButtonAt(t.position);
    // A button a closing click has just uncovered waits out the guard: the press is the
    // screen's, and clicks nothing.
    if (pressed_ && Engine::Get().time() < revealedUntil_ &&
        std::find(revealed_.begin(), revealed_.end(), pressed_) != revealed_.end())
        pressed_.reset();
    Vec2 p = ScreenToCanvas(t.position);
    std::vector<Widget*> widgets;
    for (Canvas* c : Canvases()) {
        if (c->worldSpace) continue;
        widgets.clear();
        CollectWidgets(c, widgets);
        // The last match wins, so of nested scroll views the inner one is dragged. The scroll view
        // need not be the widget that was hit: a drag may start on a button inside it.
        for (Widget* w : widgets)
            if (auto* sv = CastMemo<ScrollView>::Get(w))
                if (sv->CanvasRect().Contains(p)) dragging_ = sv;
    }
    lastDrag_ = p;
}

void UISystem::Click(Button* b) {
    // What lies covered under the button's screen now, in case the click closes it.
    std::vector<Ref<Button>> covered;
    for (Button* other : ActiveButtons()) {
        if (other == b || !other->interactable) continue;
        // Only the centre is tested: a button whose centre another widget blocks counts as
        // covered, one overlapped just at an edge does not.
        Rect r = other->CanvasRect();
        if (ButtonAt(CanvasToScreen({r.x + r.width / 2, r.y + r.height / 2})) != other)
            covered.emplace_back(other);
    }
    ++clicks_;
    b->Click();
    if (!b->gameObject()->activeInHierarchy() || !b->enabled()) {
        revealed_ = std::move(covered);
        // A click at 10.0 s guards until 10.2 s. BeginPress does the check, so what counts is when
        // a press starts, not when it ends.
        revealedUntil_ = Engine::Get().time() + kRevealGuardSeconds;
    }
}

void UISystem::FollowScreenPress(const Touch& t) {
    if (t.phase == TouchPhase::Moved && dragging_) {
        Vec2 p = ScreenToCanvas(t.position);
        dragging_->ScrollBy(p - lastDrag_);
        lastDrag_ = p;
    }
    // A finger that scrolls is not a tap.
    if (dragging_ && dragged_) pressed_.reset();
    // A cancelled touch clicks nothing. With no scroll view being dragged, a finger past the slop
    // still clicks if it lifts over the button it went down on.
    if (t.phase == TouchPhase::Ended) {
        Button* b = pressed_.get();
        if (b && ButtonAt(t.position) == b) Click(b);
    }
}

void UISystem::ProcessInput() {
    // Cleared before the early returns, so no touch from an earlier frame stays readable.
    gameTouch_.reset();
    auto& in = Engine::Get().input();
    if (in.touchCount() == 0) {
        EndPress();
        return;
    }
    const Touch t = in.GetTouch(0);
    if (t.phase == TouchPhase::Began)
        BeginPress(t);
    else if (t.fingerId != finger_)
        // The first finger lifted and a later one is first now: that press began as nobody's.
        EndPress();
    if (owner_ == Owner::Nobody) return;
    // Travel is the sum of both axes in canvas units: at scale 1.5, 9 by 12 pixels is 6 + 8 = 14,
    // past the slop of 12. dragged_ then stays set even if the finger comes back.
    const Vec2 travel = ScreenToCanvas(t.position) - ScreenToCanvas(start_);
    if (std::abs(travel.x) + std::abs(travel.y) > kTapSlop) dragged_ = true;
    if (owner_ == Owner::Screen)
        FollowScreenPress(t);
    else
        gameTouch_ = GameTouch{t.phase, t.position, t.deltaPosition, start_, dragged_};
    // Comes last, because both the click and the game's touch need the press state in this final
    // frame.
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) EndPress();
}

}  // namespace engine
