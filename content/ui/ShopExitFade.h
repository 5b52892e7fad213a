#pragma once
#include <algorithm>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "game/GameManager.h"

namespace content {

// Leaving the shop puts the camera inside the pole before it eases back to the menu; a short
// fade from the sky's colour covers that close-up, so the ease seems to start from afar.
class ShopExitFade : public engine::Component {
  public:
    static constexpr float kSeconds = 0.45f;
    engine::Ref<game::GameManager> gm;
    engine::Ref<engine::Image> veil;
    void Update() override {
        if (!gm || !veil) return;
        game::GameState now = gm->currentState;
        if (last_ == game::GameState::Shopping && now == game::GameState::Menu)
            since_ = static_cast<float>(engine::Engine::Get().time());
        last_ = now;
        float t = since_ < 0 ? kSeconds : static_cast<float>(engine::Engine::Get().time()) - since_;
        float a = std::clamp(1.0f - t / kSeconds, 0.0f, 1.0f);
        veil->gameObject()->SetActive(a > 0);
        if (auto* cam = engine::Camera::main()) veil->color = cam->backgroundColor;
        veil->color.a = a * a;
    }

  private:
    game::GameState last_ = game::GameState::Menu;
    float since_ = -1;
};

}  // namespace content
