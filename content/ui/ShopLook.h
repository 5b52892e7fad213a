#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "game/GameManager.h"
#include "shop/ShopManager.h"

namespace content {

// What the shop panel tells besides the rules' own texts: which skin is worn or owned, whether
// the price is within reach, that a locked item is locked, where the strip can be paged (the
// arrows page it), and a cheer when a skin is bought.
class ShopLook : public engine::Component {
  public:
    engine::Ref<shop::ShopManager> shop;
    engine::Ref<game::GameManager> gm;
    engine::Ref<engine::Button> buy, use;
    engine::Ref<engine::Text> buyText, useText, ownedText, cheer;
    engine::Ref<engine::Image> left, right;
    std::vector<engine::Ref<engine::Image>> dots, stars;
    engine::Color reachable{1, 1, 1, 1}, outOfReach{1, 1, 1, 1};
    engine::Color usable{1, 1, 1, 1}, locked{1, 1, 1, 1};
    static constexpr float kCheerSeconds = 1.4f;

    void Update() override {
        if (!shop || !gm) return;
        const shop::BuyablePtr& item = shop->thisBuyable;
        const auto& list = Section();
        int index = -1;
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k] == item) index = static_cast<int>(k);
        if (ownedText) {
            bool owned = item && item->isUnlocked;
            ownedText->gameObject()->SetActive(owned);
            ownedText->text = shop->Worn(item) ? "WORN" : "OWNED";
        }
        // A use button that a rule keeps shut is no green promise: it reads locked, with its
        // padlock, while the card above tells the rule and the progress.
        if (use && item) {
            use->color = use->interactable ? usable : locked;
            if (useText && !item->isUnlocked) useText->text = "LOCKED";
        }
        if (buy && item && !item->isUnlocked) {
            bool affordable = gm->Coins >= item->cost;
            buy->color = affordable ? reachable : outOfReach;
            if (buyText) buyText->color.a = affordable ? 1.0f : 0.7f;
        }
        for (std::size_t k = 0; k < dots.size(); ++k)
            if (dots[k]) dots[k]->color.a = static_cast<int>(k) == index ? 1.0f : 0.35f;
        if (left) left->color.a = index > 0 ? 0.9f : 0.2f;
        if (right)
            right->color.a = index >= 0 && index + 1 < static_cast<int>(list.size()) ? 0.9f : 0.2f;
        Cheer(item);
    }

    // Moves the strip by `step` items, as far as it goes; the shop selects what comes to the
    // centre and glides it into place.
    void Page(int step) {
        if (!shop) return;
        engine::SceneObject* strip = shop->CurrentStrip();
        const auto& list = Section();
        if (!strip || list.empty()) return;
        int index = 0;
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k] == shop->thisBuyable) index = static_cast<int>(k);
        const int last = std::min(static_cast<int>(list.size()), 8) - 1;
        const int to = std::clamp(index + step, 0, last);
        engine::Vec3 p = strip->transform().position();
        strip->transform().SetPosition(
            {-shop::ShopManager::kItemSpacing * static_cast<float>(to), p.y, p.z});
    }

  private:
    const std::vector<shop::BuyablePtr>& Section() const {
        switch (shop->curSection) {
            case shop::ShopManager::Section::Section2:
                return shop->Item2Buyables;
            case shop::ShopManager::Section::Section3:
                return shop->Item3Buyables;
            default:
                return shop->Item1Buyables;
        }
    }
    void Cheer(const shop::BuyablePtr& item) {
        bool owned = item && item->isUnlocked;
        // Bought while looked at: the same item turned owned between two frames.
        if (item && item == seen_ && owned && !seenOwned_)
            cheerStart_ = static_cast<float>(engine::Engine::Get().time());
        seen_ = item;
        seenOwned_ = owned;
        float t = static_cast<float>(engine::Engine::Get().time()) - cheerStart_;
        bool on = cheerStart_ >= 0 && t < kCheerSeconds;
        if (cheer) {
            cheer->gameObject()->SetActive(on);
            float pop = std::min(1.0f, t / 0.2f);
            cheer->scale = 0.6f + 0.6f * pop - 0.2f * std::clamp((t - 0.2f) / 0.2f, 0.0f, 1.0f);
            cheer->color.a = std::clamp((kCheerSeconds - t) / 0.4f, 0.0f, 1.0f);
        }
        for (std::size_t k = 0; k < stars.size(); ++k) {
            engine::Image* s = stars[k].get();
            if (!s) continue;
            s->gameObject()->SetActive(on);
            if (!on) continue;
            float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(stars.size());
            float r = 60.0f + 260.0f * std::min(1.0f, t / 0.8f);
            s->rect = {330 + std::cos(a) * r, 480 + std::sin(a) * r * 0.8f, 60, 60};
            s->color.a = std::clamp((kCheerSeconds - t) / 0.5f, 0.0f, 1.0f);
        }
    }
    shop::BuyablePtr seen_;
    bool seenOwned_ = false;
    float cheerStart_ = -1;
};

}  // namespace content
