#include "shop/ShopCharacterAssignment.h"

#include <cctype>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PhysicsWorld.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/UISystem.h"
#include "shop/ShopManager.h"

namespace shop {

bool ShopCharacterAssignment::Under(engine::Vec2 screen) const {
    auto* cam = engine::Camera::main();
    if (!cam) return false;
    auto& in = engine::Engine::Get().input();
    engine::Vec3 origin, dir;
    cam->ScreenPointToRay(screen, in.screenWidth(), in.screenHeight(), origin, dir);
    engine::RaycastHit hit;
    if (!engine::Engine::Get().physics().Raycast(origin, dir, 100.0f, hit)) return false;
    return hit.collider->gameObject() == gameObject() ||
           hit.collider->transform()->IsChildOf(transform());
}

void ShopCharacterAssignment::Update() {
    if (nameText && thisBuyable) {
        std::string upper = thisBuyable->name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        nameText->text = upper;
    }
    // A press on the screen's widgets is theirs, not the model's.
    const auto& t = engine::Engine::Get().ui().gameTouch();
    if (!t) {
        pressed_ = false;
        return;
    }
    if (t->phase == engine::TouchPhase::Began) {
        pressed_ = Under(t->position);
    } else if (t->phase == engine::TouchPhase::Canceled) {
        pressed_ = false;
    } else if (t->phase == engine::TouchPhase::Ended && pressed_) {
        pressed_ = false;
        // A press that dragged the strip is no tap.
        if (!t->tapped() || !Under(t->position) || !thisBuyable) return;
        auto* shop = gameObject()->GetComponentInParent<ShopManager>();
        // Buying and using act on the selection; a tap on a model beside it (a wide window shows
        // several, or the strip is still gliding) would act on an item other than the one tapped.
        if (!shop || shop->thisBuyable != thisBuyable) return;
        if (thisBuyable->isUnlocked)
            shop->UseBuyable();
        else
            shop->PuchaseCharacter();
    }
}

}  // namespace shop
