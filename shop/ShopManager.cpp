#include "shop/ShopManager.h"

#include <algorithm>
#include <cctype>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/UISystem.h"
#include "game/GameManager.h"
#include "player/CharacterMovement.h"
#include "services/GoogleAnalytics.h"
#include "services/PluginInterface.h"
#include "shop/ShopCharacterAssignment.h"

namespace shop {

namespace {
using engine::Ref;
using engine::SceneObject;
using engine::Show;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
void SetClickable(const Ref<SceneObject>& o, bool on) {
    if (o)
        if (auto* b = o->GetComponent<engine::Button>()) b->interactable = on;
}
int IndexOf(const std::vector<BuyablePtr>& list, const BuyablePtr& item) {
    auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}
}  // namespace

const std::vector<BuyablePtr>& ShopManager::CurrentItems() const {
    switch (curSection) {
        case Section::Section2:
            return Item2Buyables;
        case Section::Section3:
            return Item3Buyables;
        default:
            return Item1Buyables;
    }
}

SceneObject* ShopManager::CurrentStrip() const {
    switch (curSection) {
        case Section::Section2:
            return ShopItem2Parent.get();
        case Section::Section3:
            return ShopItem3Parent.get();
        default:
            return ShopItem1Parent.get();
    }
}

void ShopManager::OnEnable() {
    game::GameManager* gm = game::GameManager::instance.get();
    if (gm && gm->ShopTutorialHand && gm->ShopTutorialHand->activeSelf())
        gm->ShopTutorialHand->SetActive(false);
    const std::pair<const std::vector<BuyablePtr>*,
                    std::pair<const engine::Template*, SceneObject*>>
        strips[] = {{&Item1Buyables, {&Section1ShopItem, ShopItem1Parent.get()}},
                    {&Item2Buyables, {&Section2ShopItem, ShopItem2Parent.get()}},
                    {&Item3Buyables, {&Section3ShopItem, ShopItem3Parent.get()}}};
    for (auto& [items, build] : strips) {
        auto [tmpl, strip] = build;
        if (!strip) continue;
        for (std::size_t k = 0; k < items->size(); ++k) {
            SceneObject* model = tmpl->Instantiate(&strip->transform());
            if (!model) continue;
            model->transform().SetPosition({kItemSpacing * static_cast<float>(k), 0, 0});
            const BuyablePtr& item = (*items)[k];
            if (auto* a = model->GetComponent<ShopCharacterAssignment>()) {
                a->thisBuyable = item;
                if (a->thisCharacterMesh) a->thisCharacterMesh->SetMaterial(item->thisMaterial);
            }
            if (auto* base = model->GetComponent<engine::MeshRenderer>())
                base->SetMaterial(item->isUnlocked ? UnlockedMat : LockedMat);
            ShopObjects.push_back(model);
        }
    }
    ChangeSection(1);
}

void ShopManager::OnDisable() {
    if (auto* cam = engine::Camera::main()) {
        engine::Vec3 p = cam->transform()->position();
        cam->transform()->SetPosition({0, p.y, 0});
    }
    Show(NotEnoughCoinsPopup, false);
    for (auto* strip : {ShopItem1Parent.get(), ShopItem2Parent.get(), ShopItem3Parent.get()})
        if (strip) strip->transform().SetLocalPosition({0, kStripHeight, 0});
    for (auto& o : ShopObjects)
        if (o) SceneObject::Destroy(o.get());
    ShopObjects.clear();
}

void ShopManager::ChangeSection(std::int32_t newSection) {
    if (newSection == 1) curSection = Section::Section1;
    if (newSection == 2) curSection = Section::Section2;
    if (newSection == 3) curSection = Section::Section3;
    Show(ShopItem1Parent, curSection == Section::Section1);
    Show(ShopItem2Parent, curSection == Section::Section2);
    Show(ShopItem3Parent, curSection == Section::Section3);
}

void ShopManager::Update() {
    game::GameManager* gm = game::GameManager::instance.get();
    if (curCoinsText && gm) curCoinsText->text = std::to_string(gm->Coins);
    Drag();
    Snap();
    Select();
    ShowPanel();
}

void ShopManager::Drag() {
    // Only a finger the screen's buttons left alone drags the strip (the mouse is finger 0).
    const auto& touch = engine::Engine::Get().ui().gameTouch();
    const bool released = !touch || touch->phase == engine::TouchPhase::Ended ||
                          touch->phase == engine::TouchPhase::Canceled;
    const bool held = !released;
    bool anyInRange = false, anyBelowStart = false;
    for (auto* s : {ShopItem1Parent.get(), ShopItem2Parent.get(), ShopItem3Parent.get()}) {
        if (!s) continue;
        float x = s->transform().position().x;
        anyInRange |= x >= kStripEnd;
        anyBelowStart |= x <= 0;
    }
    SceneObject* strip = CurrentStrip();
    bool popup = NotEnoughCoinsPopup && NotEnoughCoinsPopup->activeSelf();
    if (held && !popup && anyInRange && anyBelowStart && strip) {
        engine::Vec2 p = touch->position;
        float delta = (p.x - lastPos.value_or(p).x) / 50.0f;
        lastPos = p;
        engine::Vec3 pos = strip->transform().position();
        strip->transform().SetPosition({pos.x + delta, pos.y, 0});
        float x = strip->transform().position().x;
        if (x > 0) strip->transform().SetPosition({0, kStripHeight, 0});
        if (x < kStripEnd) strip->transform().SetPosition({kStripEnd, kStripHeight, 0});
    }
    if (released) lastPos.reset();
}

void ShopManager::Snap() {
    SceneObject* strip = CurrentStrip();
    // No finger on the strip (a press on a button leaves it gliding).
    if (engine::Engine::Get().ui().gameTouch() || !strip) return;
    int i = IndexOf(CurrentItems(), thisBuyable);
    // Nothing of this strip is selected yet (just opened, or another strip's item): the selection
    // follows the strip first, rather than the strip swinging out past its start.
    if (i < 0) return;
    engine::Vec3 p = strip->transform().position();
    engine::Vec3 target{-kItemSpacing * static_cast<float>(i), p.y, 0};
    strip->transform().SetPosition(engine::Lerp(p, target, 0.1f));
}

void ShopManager::Select() {
    SceneObject* strip = CurrentStrip();
    if (!strip) return;
    float x = strip->transform().position().x;
    const auto& items = CurrentItems();
    // A band past the end of a shorter strip selects nothing.
    for (int k = 0; k < 8 && k < static_cast<int>(items.size()); ++k) {
        float centre = -kItemSpacing * static_cast<float>(k);
        if (centre - 2.5f < x && x < centre + 2.5f)
            thisBuyable = items[static_cast<std::size_t>(k)];
    }
}

bool ShopManager::Worn(const BuyablePtr& item) const {
    game::GameManager* gm = game::GameManager::instance.get();
    player::CharacterMovement* c = gm ? gm->player.get() : nullptr;
    if (!c || !item) return false;
    if (int k = IndexOf(Item2Buyables, item); k >= 0 && c->curCharacter == 2)
        return c->PonyCurSkin == k;
    if (int k = IndexOf(Item3Buyables, item); k >= 0 && c->curCharacter == 3)
        return c->CatCurSkin == k;
    if (int k = IndexOf(Item1Buyables, item); k >= 0 && c->curCharacter <= 1)
        return c->DogCurSkin == k;
    return false;
}

void ShopManager::ShowPanel() {
    game::GameManager* gm = game::GameManager::instance.get();
    if (!thisBuyable || !gm) return;
    const Buyable& b = *thisBuyable;
    const std::string name = Upper(b.name);
    if (b.isUnlocked) {
        for (auto* o : {&UnlockCostParent, &ScoreUnlockParent, &PowerupsUnlockParent,
                        &SmashUnlockParent, &FinalLevelUnlockParent, &ProgressBarParent})
            Show(*o, false);
        // The worn item has nothing left to do: its card says so, without a use button.
        Show(UseBttnGO, !Worn(thisBuyable));
        Show(BuyBttnGO, false);
        SetClickable(UseBttnGO, true);
        if (UseBttnText) UseBttnText->text = "USE " + name;
        return;
    }
    bool anyFlag = b.ScoreBasedUnlock || b.TimesPlayedBasedUnlock || b.PowerupsUsedBasedUnlock ||
                   b.PlatformSmashingBasedUnlock || b.FinalWorldBasedUnlock;
    if (!anyFlag) {
        Show(ScoreUnlockParent, false);
        Show(UnlockCostParent, true);
        Show(PowerupsUnlockParent, false);
        Show(FinalLevelUnlockParent, false);
        Show(SmashUnlockParent, false);
        Show(ProgressBarParent, false);
        Show(BuyBttnGO, true);
        Show(UseBttnGO, false);
        if (BuyBttnText) BuyBttnText->text = "PURCHASE " + name;
        if (gm->Coins >= b.cost) SetClickable(BuyBttnGO, true);
    }
    struct Row {
        bool flag;
        Ref<SceneObject>* panel;
        bool bar;
        int statistic, threshold;
    };
    const Row rows[] = {
        // Every rule reads the same way: what to do and how far the player has come, the best
        // run's score for a score rule.
        {b.ScoreBasedUnlock, &ScoreUnlockParent, true, gm->highScore, b.scoreToUnlock},
        {b.FinalWorldBasedUnlock, &FinalLevelUnlockParent, true, gm->FinalLevelReached,
         b.FinalWorldReachesToUnlock},
        {b.PowerupsUsedBasedUnlock, &PowerupsUnlockParent, true, gm->PowerupsUsed,
         b.PowerupUsesToUnlock},
        {b.PlatformSmashingBasedUnlock, &SmashUnlockParent, true, gm->PlatformsSmashed,
         b.SmashCountToUnlock},
        {b.TimesPlayedBasedUnlock, &ScoreUnlockParent, true, gm->TimesPlayed,
         b.TimesPlayedToUnlock},
    };
    for (const Row& r : rows) {
        if (!r.flag) continue;
        for (auto* o : {&UnlockCostParent, &ScoreUnlockParent, &SmashUnlockParent,
                        &PowerupsUnlockParent, &FinalLevelUnlockParent})
            Show(*o, o == r.panel);
        Show(ProgressBarParent, r.bar);
        if (r.bar) {
            float fill = r.threshold > 0
                             ? static_cast<float>(r.statistic) / static_cast<float>(r.threshold)
                             : 1.0f;
            if (ProgressBarFill) ProgressBarFill->fillAmount = std::clamp(fill, 0.0f, 1.0f);
            if (ProgressBarText)
                ProgressBarText->text =
                    std::to_string(r.statistic) + "/" + std::to_string(r.threshold);
        }
        Show(BuyBttnGO, false);
        Show(UseBttnGO, true);
        SetClickable(UseBttnGO, false);
        if (UseBttnText) UseBttnText->text = "USE " + name;
    }
    if (costText) {
        costText->gameObject()->SetActive(true);
        costText->text = std::to_string(b.cost);
    }
    if (scoreText) {
        if (b.ScoreBasedUnlock)
            scoreText->text = "SCORE " + std::to_string(b.scoreToUnlock) + " IN A RUN TO UNLOCK";
        else if (b.TimesPlayedBasedUnlock)
            scoreText->text = "PLAY " + std::to_string(b.TimesPlayedToUnlock) + " TIMES TO UNLOCK";
    }
}

void ShopManager::PuchaseCharacter() {
    game::GameManager* gm = game::GameManager::instance.get();
    if (!thisBuyable || !gm) return;
    if (gm->Coins < thisBuyable->cost) {
        Show(NotEnoughCoinsPopup, true);
        return;
    }
    if (thisBuyable->cost == 0) return;
    services::PluginInterface::GoogleAnalyticsInstance()->LogEvent("Shop", "Purchase",
                                                                   thisBuyable->name, 0);
    gm->Coins = engine::SaturatingAdd(gm->Coins, -thisBuyable->cost);
    thisBuyable->isUnlocked = true;
    CheckPlatforms();
    // Paid for: a crash before the next pause must not take the coins or the skin back.
    gm->SaveGame();
}

void ShopManager::UseBuyable() {
    game::GameManager* gm = game::GameManager::instance.get();
    if (!thisBuyable || !gm) return;
    services::PluginInterface::GoogleAnalyticsInstance()->LogEvent("Shop", "Use", thisBuyable->name,
                                                                   0);
    if (player::CharacterMovement* p = gm->player.get()) {
        switch (curSection) {
            case Section::Section1:
                p->ChangeCharacter(1);
                p->DogCurSkin = IndexOf(Item1Buyables, thisBuyable);
                break;
            case Section::Section2:
                p->ChangeCharacter(2);
                p->PonyCurSkin = IndexOf(Item2Buyables, thisBuyable);
                break;
            case Section::Section3:
                p->ChangeCharacter(3);
                p->CatCurSkin = IndexOf(Item3Buyables, thisBuyable);
                break;
        }
    }
    gm->CloseShop();
    gm->SaveGame();
}

void ShopManager::CheckPlatforms() {
    for (auto* strip : {ShopItem1Parent.get(), ShopItem2Parent.get(), ShopItem3Parent.get()}) {
        if (!strip) continue;
        for (engine::Transform* ch : strip->transform().children()) {
            auto* a = ch->gameObject()->GetComponent<ShopCharacterAssignment>();
            auto* base = ch->gameObject()->GetComponent<engine::MeshRenderer>();
            if (a && base && a->thisBuyable)
                base->SetMaterial(a->thisBuyable->isUnlocked ? UnlockedMat : LockedMat);
        }
    }
}

}  // namespace shop
