#include "game/PlatformController.h"

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/MeshRenderer.h"
#include "engine/RandomGenerator.h"
#include "engine/SceneObject.h"
#include "engine/TrailRenderer.h"
#include "game/GameManager.h"
#include "player/CharacterMovement.h"

namespace game {

using engine::Show;

namespace {
void SetCollider(engine::MeshRenderer* r, bool on) {
    if (auto* c = r->GetComponent<engine::Collider>()) c->SetEnabled(on);
}
// Grows the list to two slots when it is shorter, so the writes stay in range; slots after the
// second keep their materials.
void SetSlots(engine::MeshRenderer* r, const engine::MaterialPtr& a, const engine::MaterialPtr& b) {
    if (r->materials.size() < 2) r->materials.resize(2);
    r->materials[0] = a;
    r->materials[1] = b;
}
}  // namespace

std::vector<engine::Ref<engine::SceneObject>>& PlatformController::PoolFor(int score) {
    if (score < RegularFromScore) return EasyPlatforms;
    if (score < HardFromScore) return RegularPlatforms;
    return HardPlatforms;
}

// A ring at height -3 is recycled once the character is at -7.5 or lower.
void PlatformController::FixedUpdate() {
    if (!Player) return;
    if (Player->transform().position().y <= transform()->position().y - kRecycleDistance)
        RepositionPlatform();
}

void PlatformController::RepositionPlatform() {
    GameManager* gm = GameManager::instance.get();
    int score = gm ? gm->Score : 0;
    player::CharacterMovement* character =
        Player ? Player->GetComponent<player::CharacterMovement>() : nullptr;

    // This puts the coin layout and its coins away. The layout it shows does not last, since a new
    // one is chosen further down.
    SwapToRegularPlatform();
    if (gm && Mods.size() > 3 && score == Mods[3].minScore)
        gm->FinalLevelReached = engine::SaturatingAdd(gm->FinalLevelReached, 1);

    // Two tests run per band: the current score picks the trail and background, and the score plus
    // five picks the ring's materials, because a recycled ring is reached only later. At score 25,
    // a band starting at 30 already dresses the ring while the background still follows the band
    // holding 25.
    for (const PlatformMod& mod : Mods) {
        if (mod.minScore <= score && score < mod.maxScore) {
            if (character && character->trail) character->trail->colorGradient = mod.TrailColour;
            if (auto* cam = engine::Camera::main()) {
                engine::Color c = cam->backgroundColor;
                const engine::Color& t = mod.BackgroundColour;
                // Each recycle covers a third of the way to the band's colour, so the background
                // fades: from 0 towards 1 it goes to 0.33, then 0.55.
                cam->backgroundColor = {c.r + 0.33f * (t.r - c.r), c.g + 0.33f * (t.g - c.g),
                                        c.b + 0.33f * (t.b - c.b), c.a + 0.33f * (t.a - c.a)};
            }
        }
        if (mod.minScore <= score + 5 && score + 5 <= mod.maxScore) {
            for (auto& r : BasePlatforms)
                if (r) {
                    // Undoes DisableAllColliders for a ring that comes back into use.
                    SetCollider(r.get(), true);
                    SetSlots(r.get(), mod.GrassReplacement, mod.DirtReplacement);
                }
            for (auto& r : KillPlatforms)
                if (r) {
                    SetCollider(r.get(), true);
                    SetSlots(r.get(), mod.ObstacleReplacement, mod.ObstacleReplacement);
                }
        }
    }

    engine::Vec3 lp = transform()->localPosition();
    transform()->SetLocalPosition({0, lp.y - kRecycleDrop, 0});
    transform()->SetLocalEulerAngles(
        {0, static_cast<float>(engine::Engine::Get().random().Range(0, 360)), 0});

    // While this powerup runs, a recycled ring takes the coin layout and no random layout or
    // pick-up is rolled.
    if (character && character->coinPlatformPowerup) {
        SwapToCoinPlatform();
        return;
    }

    for (auto* pool : {&EasyPlatforms, &RegularPlatforms, &HardPlatforms})
        for (auto& o : *pool) Show(o, false);
    auto& pool = PoolFor(score);
    if (!pool.empty())
        Show(pool[static_cast<std::size_t>(
                 engine::Engine::Get().random().Range(0, static_cast<int>(pool.size())))],
             true);
    Show(CoinPlatform, false);

    if (!Coin) return;
    Coin->SetActive(engine::Engine::Get().random().Range(0, 100) < coinPercentage);

    const std::pair<engine::Ref<engine::SceneObject>*, int> rolls[] = {
        {&coinPlatformPowerup, coinPlatformPowerupPercentage},
        {&doubleCoinsPowerup, doubleCoinsPowerupPercentage},
        {&shieldPowerup, shieldPowerupPercentage}};
    // At most one powerup is won per pass, as the first success returns. Later ones therefore have
    // slightly lower odds than their field says: with 2, 3 and 3 percent, the second comes up in
    // 0.98 x 3 = 2.94 percent of passes.
    for (auto& [pickup, percent] : rolls) {
        if (!*pickup) return;
        if (engine::Engine::Get().random().Range(0, 100) < percent) {
            (*pickup)->SetActive(true);
            return;
        }
        (*pickup)->SetActive(false);
    }
}

// Shows one layout without hiding the others, so it expects them hidden, as SwapToCoinPlatform
// leaves them.
void PlatformController::SwapToRegularPlatform() {
    GameManager* gm = GameManager::instance.get();
    auto& pool = PoolFor(gm ? gm->Score : 0);
    if (!pool.empty())
        Show(pool[static_cast<std::size_t>(
                 engine::Engine::Get().random().Range(0, static_cast<int>(pool.size())))],
             true);
    Show(CoinPlatform, false);
    for (auto& c : CoinPlatformCoins) Show(c, false);
}

void PlatformController::SwapToCoinPlatform() {
    for (auto* pool : {&EasyPlatforms, &RegularPlatforms, &HardPlatforms})
        for (auto& o : *pool) Show(o, false);
    Show(CoinPlatform, true);
    for (auto& c : CoinPlatformCoins) Show(c, true);
}

void PlatformController::DisableAllColliders() {
    for (auto& r : BasePlatforms)
        if (r) SetCollider(r.get(), false);
    for (auto& r : KillPlatforms)
        if (r) SetCollider(r.get(), false);
}

}  // namespace game
