/*
 * Turns the first touch into button clicks and scrolling. Hit tests map the touch to canvas units,
 * then walk the canvases and their widgets in draw order, so later matches lie on top. Between
 * frames a press and a scroll view are remembered: the start of a touch picks them, moves scroll
 * and may drop the press, and the end clicks if the same button is still under the finger.
 */
#include "engine/UISystem.h"

#include <algorithm>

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
    // Destroyed canvases must go first, as the loop below uses each reference without a null
    // check.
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
        // If just one of the two is world-space, a goes first exactly when b is that one. The
        // sorting order therefore counts only among canvases of the same kind.
        if (a->worldSpace != b->worldSpace) return b->worldSpace;
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

namespace {
// An inactive object hides its whole subtree, while a disabled widget drops out alone and its
// children are still visited. Widgets are appended to out, so a caller that reuses the vector
// clears it first.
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
    // The smaller ratio makes the whole reference box fit, and the offsets center it. A screen 2
    // reference widths wide and 3 reference heights high gets scale 2, offsetX 0 and offsetY half
    // a reference height.
    float s = std::min(static_cast<float>(w) / Canvas::kReferenceWidth,
                       static_cast<float>(h) / Canvas::kReferenceHeight);
    return {s, (static_cast<float>(w) - Canvas::kReferenceWidth * s) * 0.5f,
            (static_cast<float>(h) - Canvas::kReferenceHeight * s) * 0.5f};
}

Vec2 UISystem::MarginsFor(int w, int h) {
    Mapping m = MapFor(w, h);
    // A screen without width or height has scale 0, which would make the divisions below
    // meaningless.
    if (!(m.scale > 0)) return {0, 0};
    return {m.offsetX / m.scale, m.offsetY / m.scale};
}

Vec2 UISystem::margins() const {
    auto& in = Engine::Get().input();
    return MarginsFor(in.screenWidth(), in.screenHeight());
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

Button* UISystem::ButtonAt(Vec2 screen) const {
    Vec2 p = ScreenToCanvas(screen);
    Button* hit = nullptr;
    std::vector<Widget*> widgets;
    // The hit carries over from one canvas to the next, so a raycast target on a later canvas can
    // also block a button on an earlier one.
    for (Canvas* c : Canvases()) {
        if (c->worldSpace) continue;
        widgets.clear();
        CollectWidgets(c, widgets);
        for (Widget* w : widgets) {
            if (!w->raycastTarget || !w->CanvasRect().Contains(p) || !w->VisibleAt(p)) continue;
            // The topmost widget under the finger decides; only an interactable button takes it.
            // A widget inside the hit button (its label) leaves the hit alone; anything else on
            // top blocks the buttons below it.
            if (auto* b = CastMemo<Button>::Get(w))
                hit = b->interactable ? b : nullptr;
            else if (!(hit && w->transform()->IsChildOf(hit->transform())))
                hit = nullptr;
        }
    }
    return hit;
}

void UISystem::ProcessInput() {
    auto& in = Engine::Get().input();
    // This is where pointerOverUI_ is cleared. The end of a touch leaves it set, so game code that
    // looks at the release can still tell it belongs to a button.
    if (in.touchCount() == 0) {
        pressed_.reset();
        dragging_.reset();
        pointerOverUI_ = false;
        return;
    }
    Touch t = in.GetTouch(0);
    if (t.phase == TouchPhase::Began) {
        pressed_ = ButtonAt(t.position);
        pointerOverUI_ = pressed_.get() != nullptr;
        dragging_.reset();
        Vec2 p = ScreenToCanvas(t.position);
        // Scroll views are looked for separately from the button, so a touch that starts on a
        // button inside one can become either a tap or a scroll. With nested views the last in
        // draw order, the inner one, takes the drag.
        for (Canvas* c : Canvases()) {
            if (c->worldSpace) continue;
            std::vector<Widget*> widgets;
            CollectWidgets(c, widgets);
            for (Widget* w : widgets)
                if (auto* sv = CastMemo<ScrollView>::Get(w))
                    if (sv->CanvasRect().Contains(p)) dragging_ = sv;
        }
        lastDrag_ = p;
        return;
    }
    if (t.phase == TouchPhase::Moved && dragging_) {
        Vec2 p = ScreenToCanvas(t.position);
        // Measured from the previous move, in canvas units: a step of (1.5, 1) sums to 2.5, above
        // 2, and drops the press.
        Vec2 d = p - lastDrag_;
        lastDrag_ = p;
        dragging_->ScrollBy(d);
        // A finger that scrolls is not a tap.
        if (std::abs(d.x) + std::abs(d.y) > 2) pressed_.reset();
        return;
    }
    if (t.phase == TouchPhase::Ended) {
        Button* b = pressed_.get();
        // Both are cleared before Click runs, so its handler finds no press or drag left over from
        // this touch.
        pressed_.reset();
        dragging_.reset();
        if (b && ButtonAt(t.position) == b) {
            ++clicks_;
            b->Click();
        }
        return;
    }
    // A canceled touch ends like a release but without a click.
    if (t.phase == TouchPhase::Canceled) {
        pressed_.reset();
        dragging_.reset();
    }
}

}  // namespace engine
