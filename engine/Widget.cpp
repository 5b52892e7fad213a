/*
 * Places widgets in canvas units by walking up their parents, and tells whether a scroll view
 * clips a point away. CanvasRect recurses through the nearest ancestor widget, so that widget's
 * own shifts carry down to its descendants.
 */
#include "engine/Widget.h"

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/UISystem.h"
#include "engine/UiAnchor.h"

namespace engine {

Rect Widget::CanvasRect() const {
    Rect r = rect;
    const UiAnchor* anchor = gameObject()->GetComponent<UiAnchor>();
    for (const Transform* t = transform()->parent(); t; t = t->parent()) {
        SceneObject* o = t->gameObject();
        if (auto* sv = o->GetComponent<ScrollView>()) {
            Rect pr = sv->CanvasRect();
            // Scrolling moves content the opposite way: y 200 in a view at 100, scrolled by 50,
            // lands at 250.
            r.x += pr.x - sv->scrollOffset.x;
            r.y += pr.y - sv->scrollOffset.y;
            return r;
        }
        if (auto* w = o->GetComponent<Widget>()) {
            Rect pr = w->CanvasRect();
            r.x += pr.x;
            r.y += pr.y;
            return r;
        }
        if (!anchor) anchor = o->GetComponent<UiAnchor>();
    }
    // Reached only with no widget or scroll view above, so the anchor shift is applied once; the
    // nearest anchor wins, starting with the widget's own object.
    if (!anchor) return r;
    const UISystem& ui = Engine::Get().ui();
    const UISystem::Insets in = ui.insets();
    return anchor->Apply(r, ui.margins(), in.left, in.top, in.right, in.bottom);
}

Canvas* Widget::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

bool Widget::VisibleAt(Vec2 p) const {
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* sv = t->gameObject()->GetComponent<ScrollView>())
            if (!sv->CanvasRect().Contains(p)) return false;
    return true;
}

}  // namespace engine
