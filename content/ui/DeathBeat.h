#pragma once
#include <algorithm>
#include <string>

#include "content/ui/CameraShake.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/FalseWarnings.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "game/GameManager.h"

namespace content {

// The beat between a deadly touch and the death card (the animal has gone in its burst of
// particles): the camera shakes, the world holds still a moment under a darkening shade, then
// the card springs up. On the card a new best is marked, and the coins the run earned (those
// picked up and the score's payout, the card's one coin figure) count up beside the wallet,
// which rises with them to the balance.
class DeathBeat : public engine::Component {
  public:
    static constexpr float kHold = 0.18f, kRise = 0.25f, kTick = 0.6f;
    engine::Ref<game::GameManager> gm;
    engine::Ref<engine::SceneObject> deathUI;
    engine::Ref<engine::Image> shade, card;
    engine::Ref<engine::SceneObject> newBest;
    engine::Ref<engine::Text> payout;
    engine::Ref<engine::Text> wallet;  // the card's balance, which the game manager sets first
    engine::Ref<CameraShake> shake;
    // The card's house advert, shown once the card stands.
    engine::Ref<engine::SceneObject> houseAd;

    void Start() override {
        if (card) cardRect_ = card->rect;
        if (shade) shadeAlpha_ = shade->color.a;
    }
    void Update() override {
        if (!gm || !deathUI || !card) return;
        if (!deathUI->activeInHierarchy()) {
            if (houseAd && houseAd->activeSelf()) houseAd->SetActive(false);
            best_ = gm->highScore;
            since_ = -1;
            return;
        }
        float now = static_cast<float>(engine::Engine::Get().time());
        if (since_ < 0) Begin(now);
        float t = now - since_;
        if (shade) shade->color.a = shadeAlpha_ * std::min(1.0f, t / (kHold + kRise));
        // Below the screen while the world holds still (its buttons stay live), then up.
        float k = std::clamp((t - kHold) / kRise, 0.0f, 1.0f);
        // Rises from below and settles with a little overshoot.
        float s = 1.70158f, u = k - 1.0f;
        float ease = 1.0f + (s + 1.0f) * u * u * u + s * u * u;
        card->rect = {cardRect_.x, cardRect_.y + (1.0f - ease) * 1100.0f, cardRect_.width,
                      cardRect_.height};
        if (houseAd && houseAd->activeSelf() != (k >= 1.0f)) houseAd->SetActive(k >= 1.0f);
        const float p = std::clamp((t - kHold - kRise) / kTick, 0.0f, 1.0f);
        const int counted = static_cast<int>(static_cast<float>(earned_) * p + 0.5f);
        SKYPAW_FALSE_RESTRICT_WARNING_OFF
        if (payout) payout->text = "+" + std::to_string(counted);
        SKYPAW_FALSE_RESTRICT_WARNING_ON
        if (wallet) wallet->text = std::to_string(std::max(0, gm->Coins - (earned_ - counted)));
    }

  private:
    void Begin(float now) {
        since_ = now;
        earned_ = gm->RunEarnings();
        if (newBest) newBest->SetActive(gm->Score > best_ && gm->Score > 0);
        if (shake) shake->Kick(0.3f, 0.16f);
    }
    engine::Rect cardRect_{};
    float shadeAlpha_ = 1;
    float since_ = -1;
    int best_ = 0;
    int earned_ = 0;
};

}  // namespace content
