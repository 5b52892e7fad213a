#include "engine/RawImage.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PictureMemory.h"
#include "engine/ScrollView.h"
#include "engine/UISystem.h"

namespace engine {

bool RawImage::AboutToShow() const {
    const Rect r = CanvasRect();
    for (const Transform* t = transform()->parent(); t; t = t->parent()) {
        auto* sv = t->gameObject()->GetComponent<ScrollView>();
        if (!sv) continue;
        const Rect v = sv->CanvasRect();
        const float ahead = v.height;
        if (r.x + r.width < v.x || r.x > v.x + v.width || r.y + r.height < v.y - ahead ||
            r.y > v.y + v.height + ahead)
            return false;
    }
    return true;
}

void RawImage::Update() {
    if (!picture || !AboutToShow()) return;
    auto& in = Engine::Get().input();
    // Pixels on screen, never fewer than reference units, so a small window still asks for a
    // picture that stays sharp when the window grows.
    const float scale = std::max(1.0f, UISystem::MapFor(in.screenWidth(), in.screenHeight()).scale);
    const int w = static_cast<int>(std::ceil(rect.width * scale));
    const int h = static_cast<int>(std::ceil(rect.height * scale));
    if (auto shown = Engine::Get().pictures().Show(picture, w, h)) texture = std::move(shown);
}

}  // namespace engine
