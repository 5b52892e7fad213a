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

    const auto& touch = engine::Engine::Get().ui().gameTouch();
    GameManager* gm = GameManager::instance.get();
    bool inMenuOrShop =
        gm && (gm->currentState == GameState::Menu || gm->currentState == GameState::Shopping);
    const bool turnAllowed = !inMenuOrShop && canMoveHelix;
    // No finger, or one the screen's widgets hold, reads as a lifted one.
    const auto phase = touch ? touch->phase : engine::TouchPhase::Ended;
    if (phase == engine::TouchPhase::Moved && turnAllowed) {
        if (Tutorial && Tutorial->activeSelf()) Tutorial->SetActive(false);
        engine::Vec2 p = touch->position;
        // The first move of a drag only marks where it starts.
        const engine::Vec2 from = lastTapPos.value_or(p);
        delta = std::clamp(from.x - p.x, -40.0f, 40.0f);
        lastTapPos = p;
        transform()->Rotate(engine::Vec3::up(), delta / 1.6f);
    } else if (phase != engine::TouchPhase::Stationary || !turnAllowed) {
        // A finger resting mid-drag keeps the drag, so slow nudges still turn the tower; lifting
        // or cancelling it, a new touch, or a state that allows no turning ends the drag.
        lastTapPos.reset();
    }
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
