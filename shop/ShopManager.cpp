/*
 * Runs the shop screen as strips of models, one strip per animal, of which the current section's
 * is shown. OnEnable builds the models; each frame Update then drags the strip, lets it glide,
 * derives the selected item from where the strip stands, and redraws the panel if what it shows
 * has changed. thisBuyable links these steps: Select writes it, and Snap, the panel, buying and
 * using read it. The table from StripsOf is indexed by section, so its order must match the
 * Section values. OnDisable destroys the models, and the next opening builds them afresh.
 */
#include "shop/ShopManager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <tuple>
#include <utility>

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
    // toupper is defined only for unsigned char values and EOF, so a char that may be negative is
    // cast first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
void SetClickable(const Ref<SceneObject>& o, bool on) {
    if (o)
        if (auto* b = o->GetComponent<engine::Button>()) b->interactable = on;
}
// Compares pointers, not names, and returns -1 when the list does not hold the item. The index is
// also the item's place on the strip and its skin number.
int IndexOf(const std::vector<BuyablePtr>& list, const BuyablePtr& item) {
    auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// One animal's strip: its items, the model each shows on, the strip's parent, and the
// character's number and skin field for that animal. In section order: dog, pony, cat.
// Shop is ShopManager or const ShopManager; the references keep its constness.
template <typename Shop>
struct Strip {
    // The doubled parentheses make decltype see an expression rather than a member name, which
    // yields a reference type. With single ones each entry would hold a copy of the list.
    decltype((std::declval<Shop&>().Item1Buyables)) items;
    decltype((std::declval<Shop&>().Section1ShopItem)) model;
    decltype((std::declval<Shop&>().ShopItem1Parent)) parent;
    int character;
    int player::CharacterMovement::*skin;
};
// Builds a new table on each call, but its entries refer to the manager's own members, so a change
// made through an entry changes the manager.
template <typename Shop>
std::array<Strip<Shop>, 3> StripsOf(Shop& s) {
    return {{{s.Item1Buyables, s.Section1ShopItem, s.ShopItem1Parent, 1,
              &player::CharacterMovement::DogCurSkin},
             {s.Item2Buyables, s.Section2ShopItem, s.ShopItem2Parent, 2,
              &player::CharacterMovement::PonyCurSkin},
             {s.Item3Buyables, s.Section3ShopItem, s.ShopItem3Parent, 3,
              &player::CharacterMovement::CatCurSkin}}};
}
// Clamped so that a value past the last section reads the third strip instead of running off the
// array; a negative one becomes a huge unsigned number and ends at 2 as well.
std::size_t SectionIndex(ShopManager::Section s) {
    return std::min<std::size_t>(static_cast<std::size_t>(s), 2);
}
}  // namespace

// Compares the copied item field by field, leaving out its material and portrait, so a change to
// those alone causes no redraw. A value that DrawPanel newly reads has to be added here too, or
// the panel goes stale.
bool ShopManager::PanelView::operator==(const PanelView& o) const {
    auto fields = [](const PanelView& v) {
        const Buyable& b = v.shown;
        return std::tie(v.item, b.name, b.ScoreBasedUnlock, b.TimesPlayedBasedUnlock,
                        b.PowerupsUsedBasedUnlock, b.PlatformSmashingBasedUnlock,
                        b.FinalWorldBasedUnlock, b.isUnlocked, b.scoreToUnlock,
                        b.TimesPlayedToUnlock, b.SmashCountToUnlock, b.PowerupUsesToUnlock,
                        b.FinalWorldReachesToUnlock, b.cost, v.worn, v.affordable, v.highScore,
                        v.finalReached, v.powerupsUsed, v.smashed, v.played);
    };
    return fields(*this) == fields(o);
}

// The table is a temporary, but the returned reference is to the manager's own list and stays
// valid after the call.
const std::vector<BuyablePtr>& ShopManager::CurrentItems() const {
    return StripsOf(*this)[SectionIndex(curSection)].items;
}

SceneObject* ShopManager::CurrentStrip() const {
    return StripsOf(*this)[SectionIndex(curSection)].parent.get();
}

void ShopManager::OnEnable() {
    game::GameManager* gm = game::GameManager::instance.get();
    if (gm && gm->ShopTutorialHand && gm->ShopTutorialHand->activeSelf())
        gm->ShopTutorialHand->SetActive(false);
    // With no view stored, the first ShowPanel after opening draws whatever the selection is.
    panel_.reset();
    for (auto& s : StripsOf(*this)) {
        SceneObject* strip = s.parent.get();
        if (!strip) continue;
        for (std::size_t k = 0; k < s.items.size(); ++k) {
            SceneObject* model = s.model.Instantiate(&strip->transform());
            if (!model) continue;
            // Item k stands at 5k, so item 3 is at 15 and reaches the centre when the strip is at
            // -15, the same -5k that Snap and Select use. This needs the strip to be at x = 0 now,
            // where OnDisable puts it back.
            model->transform().SetPosition({kItemSpacing * static_cast<float>(k), 0, 0});
            const BuyablePtr& item = s.items[k];
            if (auto* a = model->GetComponent<ShopCharacterAssignment>()) {
                a->thisBuyable = item;
                if (a->thisCharacterMesh) a->thisCharacterMesh->SetMaterial(item->thisMaterial);
            }
            // The model's own renderer shows whether the item is unlocked; CheckPlatforms sets it
            // again after a purchase.
            if (auto* base = model->GetComponent<engine::MeshRenderer>())
                base->SetMaterial(item->isUnlocked ? UnlockedMat : LockedMat);
            ShopObjects.push_back(model);
        }
    }
    ChangeSection(1);
}

void ShopManager::OnDisable() {
    if (auto* cam = engine::Camera::main()) {
        // The camera goes back to 0 in x and z but keeps its height.
        engine::Vec3 p = cam->transform()->position();
        cam->transform()->SetPosition({0, p.y, 0});
    }
    Show(NotEnoughCoinsPopup, false);
    panel_.reset();
    for (auto& s : StripsOf(*this))
        if (s.parent) s.parent->transform().SetLocalPosition({0, kStripHeight, 0});
    for (auto& o : ShopObjects)
        if (o) SceneObject::Destroy(o.get());
    ShopObjects.clear();
}

// Takes 1, 2 or 3, one more than the matching Section value. Another number keeps the current
// section and merely shows its strip again.
void ShopManager::ChangeSection(std::int32_t newSection) {
    if (newSection == 1) curSection = Section::Section1;
    if (newSection == 2) curSection = Section::Section2;
    if (newSection == 3) curSection = Section::Section3;
    const auto strips = StripsOf(*this);
    for (std::size_t i = 0; i < strips.size(); ++i)
        Show(strips[i].parent, i == SectionIndex(curSection));
}

void ShopManager::Update() {
    game::GameManager* gm = game::GameManager::instance.get();
    if (curCoinsText && gm) curCoinsText->text = std::to_string(gm->Coins);
    // The order matters: Drag and Snap move the strip, Select reads where it ended up, and
    // ShowPanel draws that selection in the same frame. Snap itself still works with the selection
    // of the frame before.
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
    // Both flags are gathered over all the strips, hidden ones included; a strip at -12 meets both
    // conditions by itself.
    for (auto& s : StripsOf(*this)) {
        if (!s.parent) continue;
        float x = s.parent->transform().position().x;
        anyInRange |= x >= kStripEnd;
        anyBelowStart |= x <= 0;
    }
    SceneObject* strip = CurrentStrip();
    bool popup = NotEnoughCoinsPopup && NotEnoughCoinsPopup->activeSelf();
    if (held && !popup && anyInRange && anyBelowStart && strip) {
        engine::Vec2 p = touch->position;
        // Fifty units of finger movement shift the strip by one: from 300 to 200 moves it by -2.
        // On the first frame of a drag lastPos is empty, value_or gives the current point and the
        // delta is 0, so the strip does not jump to the finger.
        float delta = (p.x - lastPos.value_or(p).x) / 50.0f;
        lastPos = p;
        engine::Vec3 pos = strip->transform().position();
        strip->transform().SetPosition({pos.x + delta, pos.y, 0});
        // Stops the strip at its two ends: 0 centres the first item and -35 the eighth, as -5 * 7.
        // x is not read again after a correction, so at most one of the two applies.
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
    // The place at which item i is centred, such as -10 for item 2.
    engine::Vec3 target{-kItemSpacing * static_cast<float>(i), p.y, 0};
    // Covers a tenth of the remaining way per frame, so the strip slows as it comes near: from -8
    // towards -10 the first step ends at -8.2.
    strip->transform().SetPosition(engine::Lerp(p, target, 0.1f));
}

void ShopManager::Select() {
    SceneObject* strip = CurrentStrip();
    if (!strip) return;
    float x = strip->transform().position().x;
    const auto& items = CurrentItems();
    // A band past the end of a shorter strip selects nothing.
    for (int k = 0; k < 8 && k < static_cast<int>(items.size()); ++k) {
        // Each item owns a band 5 wide with both edges left out: item 1 is selected between -7.5
        // and -2.5. At exactly -2.5 no band matches and the earlier selection stays.
        float centre = -kItemSpacing * static_cast<float>(k);
        if (centre - 2.5f < x && x < centre + 2.5f)
            thisBuyable = items[static_cast<std::size_t>(k)];
    }
}

bool ShopManager::Worn(const BuyablePtr& item) const {
    game::GameManager* gm = game::GameManager::instance.get();
    player::CharacterMovement* c = gm ? gm->player.get() : nullptr;
    if (!c || !item) return false;
    // Character 0 is the dog, as 1 is.
    const int playing = std::max(c->curCharacter, 1);
    // Only the strip of the animal being played can match. A pony skin is not worn while the dog
    // is played, though PonyCurSkin still holds its number.
    for (auto& s : StripsOf(*this))
        if (int k = IndexOf(s.items, item); k >= 0 && s.character == playing)
            return c->*s.skin == k;
    return false;
}

void ShopManager::ShowPanel() {
    game::GameManager* gm = game::GameManager::instance.get();
    if (!thisBuyable || !gm) return;
    const Buyable& b = *thisBuyable;
    // Holds a copy of the item beside its address, because a purchase changes the shared item in
    // place and the address alone would compare equal.
    PanelView view{&b,
                   b,
                   Worn(thisBuyable),
                   gm->Coins >= b.cost,
                   gm->highScore,
                   gm->FinalLevelReached,
                   gm->PowerupsUsed,
                   gm->PlatformsSmashed,
                   gm->TimesPlayed};
    if (panel_ && *panel_ == view) return;
    panel_ = std::move(view);
    DrawPanel(b);
}

// ShowPanel, the only caller, has checked that there is a selection and a game manager, so gm is
// used here unchecked. An unlocked item is drawn and done with first; a locked one shows either a
// price or its unlock rule.
void ShopManager::DrawPanel(const Buyable& b) {
    game::GameManager* gm = game::GameManager::instance.get();
    const std::string name = Upper(b.name);
    if (b.isUnlocked) {
        for (auto* o : {&UnlockCostParent, &ScoreUnlockParent, &PowerupsUnlockParent,
                        &SmashUnlockParent, &FinalLevelUnlockParent, &ProgressBarParent})
            Show(*o, false);
        // The worn item has nothing left to do: its card says so, without a use button.
        Show(UseBttnGO, !Worn(thisBuyable));
        Show(BuyBttnGO, false);
        // Drawing a locked item with a rule leaves this button unclickable, so it is switched on
        // again here.
        SetClickable(UseBttnGO, true);
        if (UseBttnText) UseBttnText->text = "USE " + name;
        return;
    }
    // An item without a rule is bought with coins; the rows further down then all skip it.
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
    // One unlock rule: its flag, the panel that explains it, and the count reached against the
    // count needed.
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
    // The rows run in table order, and each flagged one sets all the panels, so with several flags
    // the last row decides. Panels are matched by address, which lets the score and times-played
    // rows share ScoreUnlockParent.
    for (const Row& r : rows) {
        if (!r.flag) continue;
        for (auto* o : {&UnlockCostParent, &ScoreUnlockParent, &SmashUnlockParent,
                        &PowerupsUnlockParent, &FinalLevelUnlockParent})
            Show(*o, o == r.panel);
        Show(ProgressBarParent, r.bar);
        if (r.bar) {
            // A threshold of 0 counts as reached, which also avoids dividing by zero. 30 of 120
            // fills 0.25 of the bar; 150 of 120 gives 1.25, cut to 1, while the text still reads
            // 150/120.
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
        // The button names the item but cannot be pressed until the rule has unlocked it.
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
    // A tap on a locked model ends in this method whatever the item's rule is, so without this
    // line an item priced at 0 would be unlocked for nothing.
    if (thisBuyable->cost == 0) return;
    services::PluginInterface::GoogleAnalyticsInstance()->LogEvent("Shop", "Purchase",
                                                                   thisBuyable->name, 0);
    gm->Coins = engine::SaturatingAdd(gm->Coins, -thisBuyable->cost);
    // Set before CheckPlatforms, which reads the flag to choose each model's material.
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
        const auto s = StripsOf(*this)[SectionIndex(curSection)];
        p->ChangeCharacter(s.character);
        // The skin number is the item's place in the current section's list, the same number that
        // Worn compares, so the selection has to come from that list.
        p->*s.skin = IndexOf(s.items, thisBuyable);
    }
    gm->CloseShop();
    gm->SaveGame();
}

void ShopManager::CheckPlatforms() {
    for (auto& s : StripsOf(*this)) {
        if (!s.parent) continue;
        // Walks the children that are on the strip now, passing over one that lacks an item, an
        // assignment or a renderer.
        for (engine::Transform* ch : s.parent->transform().children()) {
            auto* a = ch->gameObject()->GetComponent<ShopCharacterAssignment>();
            auto* base = ch->gameObject()->GetComponent<engine::MeshRenderer>();
            if (a && base && a->thisBuyable)
                base->SetMaterial(a->thisBuyable->isUnlocked ? UnlockedMat : LockedMat);
        }
    }
}

}  // namespace shop
