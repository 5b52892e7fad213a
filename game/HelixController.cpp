#include "game/HelixController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/RandomGenerator.h"
#include "engine/SceneObject.h"
#include "engine/UISystem.h"
#include "game/GameManager.h"
#include "game/PlatformController.h"

namespace game {

void HelixController::Update() {
    if (Platforms.size() <= 5 && PlatformParent) SpawnNewPlatform();
    if (PlatformParent) PlatformParent->transform().SetRotation(transform()->rotation());

    auto& engine = engine::Engine::Get();
    const auto& touch = engine.ui().gameTouch();
    GameManager* gm = GameManager::instance.get();
    bool inMenuOrShop =
        gm && (gm->currentState == GameState::Menu || gm->currentState == GameState::Shopping);
    const bool turnAllowed = !inMenuOrShop && canMoveHelix;
    // No finger, or one the screen's widgets hold, reads as a lifted one.
    const auto phase = touch ? touch->phase : engine::TouchPhase::Ended;
    if (!turnAllowed) {
        lastTapPos.reset();
        pendingDegrees = 0;
    } else if (phase == engine::TouchPhase::Began) {
        // The drag turns from where the finger went down: its first move counts.
        lastTapPos = touch->start;
    } else if (phase == engine::TouchPhase::Moved) {
        if (Tutorial && Tutorial->activeSelf()) Tutorial->SetActive(false);
        const engine::Vec2 p = touch->position;
        const engine::Vec2 from = lastTapPos.value_or(p);
        delta = (from.x - p.x) * ReferencePixelsPerPixel(engine.input().screenWidth(),
                                                         engine.input().screenHeight());
        lastTapPos = p;
        pendingDegrees += delta / kPixelsPerDegree;
    } else if (phase != engine::TouchPhase::Stationary) {
        // A finger resting mid-drag keeps the drag, so slow nudges still turn the tower; lifting
        // or cancelling it, or a new touch, ends the drag.
        lastTapPos.reset();
    }
    // At most kMaxDegreesPerFrame a frame; the rest of a flick follows in the next frames, so a
    // flick turns as far as a slow drag of the same length.
    if (pendingDegrees != 0) {
        const float step = std::clamp(pendingDegrees, -kMaxDegreesPerFrame, kMaxDegreesPerFrame);
        pendingDegrees -= step;
        transform()->Rotate(engine::Vec3::up(), step);
    }
}

float HelixController::ReferencePixelsPerPixel(int screenWidth, int screenHeight) {
    const float scale = engine::UISystem::MapFor(screenWidth, screenHeight).scale;
    return scale > 0 ? kReferenceScale / scale : 1.0f;
}

void HelixController::SpawnNewPlatform() {
    engine::SceneObject* ring = PlatformPrefab.Instantiate(&PlatformParent->transform());
    if (!ring) return;
    float n = static_cast<float>(Platforms.size());
    ring->transform().SetLocalPosition({0, -kRingSpacing * n, 0});
    int a = engine::Engine::Get().random().Range(85, -130);
    ring->transform().SetLocalEulerAngles({0, static_cast<float>(a), 0});
    if (auto* pc = ring->GetComponent<PlatformController>()) {
        pc->Helix = this;
        pc->Player = Player;
    }
    Platforms.push_back(ring);
}

}  // namespace game
