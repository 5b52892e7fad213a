#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace game {

// The main camera: eases to the menu view, trails the character during a run and on the death
// screen, parks at the shop view. Also carries the restart and shop commands of the UI.
class CameraMovement : public engine::Component {
  public:
    static constexpr engine::Vec3 kShopPosition{0.0f, 3.25f, -8.0f};

    engine::Vec3 gameplay_offset;  // relative to the target
    engine::Vec3 menu_offset;      // in world space
    engine::Ref<engine::Transform> target;
    float smoothness = 0.125f;  // share of the remaining distance closed per physics step

    void FixedUpdate() override;

    void ResetGame();
    void OpenShop();
    void CloseShop();
};

}  // namespace game
