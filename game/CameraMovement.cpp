/*
 * Moves the camera once per physics step according to the game manager's state, and passes the
 * UI's restart and shop commands on to that manager. The shop view is a jump, the other views are
 * eased.
 */
#include "game/CameraMovement.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "player/CharacterMovement.h"

namespace game {

void CameraMovement::FixedUpdate() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    engine::Transform* self = transform();
    if (gm->currentState == GameState::Shopping) {
        self->SetPosition(kShopPosition);
        return;
    }
    if (!target) {
        // The character is rebuilt with every scene load; pick it up again, moving from the next
        // step.
        if (gm->player) target = gm->player->transform();
        return;
    }
    engine::Vec3 goal =
        gm->currentState == GameState::Menu ? menu_offset : target->position() + gameplay_offset;
    // At the default 0.125 a gap of 8 units shrinks to 7, then to 6.125. The clamp keeps the
    // camera from overshooting the goal or backing away.
    self->SetPosition(engine::Lerp(self->position(), goal, std::clamp(smoothness, 0.0f, 1.0f)));
}

void CameraMovement::ResetGame() {
    if (GameManager* gm = GameManager::instance.get()) gm->ResetGame();
}

void CameraMovement::OpenShop() {
    transform()->SetPosition(kShopPosition);
    if (GameManager* gm = GameManager::instance.get()) gm->OpenShop();
}

void CameraMovement::CloseShop() {
    if (GameManager* gm = GameManager::instance.get()) gm->CloseShop();
}

}  // namespace game
