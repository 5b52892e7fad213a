/*
 * Describes the effects as templates: each function returns a name and a builder that makes a new
 * object under a given parent when it runs. The four particle effects differ only in the values
 * they hand to Puff, while the popup text is built on its own.
 */
#include "content/models/Effects.h"

#include "content/models/FloatUp.h"
#include "content/ui/UiKit.h"
#include "engine/ParticlePuff.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"

namespace content {

namespace {
engine::Template Puff(const char* name, const char* kind, engine::Color c, int count, float life,
                      float speed, float size) {
    // Captured by value because the builder runs after Puff has returned. For name and kind only
    // the pointers are copied, so pass string literals.
    return engine::Template(name, [=](engine::Transform* parent) {
        auto* o = engine::SceneObject::Create(name, parent);
        auto* p = o->AddComponent<engine::ParticlePuff>();
        p->kind = kind;
        p->color = c;
        p->count = count;
        p->lifetime = life;
        p->speed = speed;
        p->size = size;
        return o;
    });
}
}  // namespace

engine::Template Effects::PopupText() {
    return engine::Template("PopupText", [](engine::Transform* parent) {
        auto* o = engine::SceneObject::Create("PopupText", parent);
        // Beside the animal, away from the middle of the screen where the big captions are.
        o->transform().SetLocalPosition({1.2f, 0.4f, 0});
        auto* t = o->AddComponent<engine::Text>();
        // Centred on the object's origin: -60 + 120 / 2 = 0, and likewise in height.
        t->rect = {-60, -30, 120, 60};
        t->fontSize = 60;
        t->color = ui::kGold;
        t->raycastTarget = false;
        // Its Start adds a sideways step to the position set above, so the second popup begins at
        // x = 1.2 + 0.4 = 1.6.
        o->AddComponent<FloatUp>();
        return o;
    });
}

engine::Template Effects::Dust() {
    return Puff("DustParticle", "dust", {0.92f, 0.86f, 0.74f, 0.9f}, 10, 0.45f, 1.2f, 0.09f);
}
engine::Template Effects::Smash() {
    return Puff("DestroyPlatform", "smash", {1.0f, 0.55f, 0.35f, 1}, 28, 0.8f, 4.0f, 0.16f);
}
engine::Template Effects::CoinBurst() {
    return Puff("CoinEffect", "coins", {1.0f, 0.85f, 0.2f, 1}, 12, 0.5f, 2.0f, 0.08f);
}
engine::Template Effects::ChangePuff() {
    return Puff("CharacterChangeParticle", "change", {1, 1, 1, 0.9f}, 18, 0.6f, 1.8f, 0.14f);
}

}  // namespace content
