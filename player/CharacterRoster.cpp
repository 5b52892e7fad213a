// The character's roster: animals, skins, and unlocks by play statistics with their popup.
#include <algorithm>
#include <string>

#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "game/GameManager.h"
#include "player/CharacterMovement.h"

namespace player {

using engine::SceneObject;
using game::GameManager;

namespace {
// A stored index outside the list (another catalogue's save) wears skin 0 and keeps the value.
// Asked every physics step: by reference, so no material's count is touched when nothing changes.
const engine::MaterialPtr& SkinAt(const std::vector<engine::MaterialPtr>& skins, int index) {
    // The function returns a reference, so the empty list needs an object that outlives the call;
    // the null it gives back makes Wear do nothing.
    static const engine::MaterialPtr kNone;
    if (skins.empty()) return kNone;
    if (index < 0 || index >= static_cast<int>(skins.size())) return skins[0];
    return skins[static_cast<std::size_t>(index)];
}
// Only the first material slot is compared, and SetMaterial runs only when it differs, so
// repeating the call each step costs a comparison. A null material, from an empty skin list or an
// unset RainbowMat, leaves the current one in place.
void Wear(const engine::Ref<engine::SkinnedMeshRenderer>& r, const engine::MaterialPtr& m) {
    if (!r || !m) return;
    const auto& worn = r->materials;
    if (worn.empty() || worn[0] != m) r->SetMaterial(m);
}
}  // namespace

void CharacterMovement::ChangeCharacter(std::int32_t CharacterID) {
    CharacterChangeParticle.Instantiate(transform());
    switch (CharacterID) {
        case 1:
            curAnimal = Animal::Dog;
            break;
        case 2:
            curAnimal = Animal::Pony;
            break;
        case 3:
            curAnimal = Animal::Cat;
            break;
        default:
            // An id outside 1 to 3 leaves before curCharacter and the three parents are touched,
            // so the previous animal stays.
            return;
    }
    curCharacter = CharacterID;
    // Each parent is compared with the same curAnimal, set above, so at most one of the three is
    // left active.
    if (Dog_Parent) Dog_Parent->SetActive(curAnimal == Animal::Dog);
    if (Pony_Parent) Pony_Parent->SetActive(curAnimal == Animal::Pony);
    if (Cat_Parent) Cat_Parent->SetActive(curAnimal == Animal::Cat);
}

// The rainbow material takes precedence while the shield flag is set. The skin indices are not
// touched, so the first call after the flag drops puts the chosen skins back.
void CharacterMovement::ApplyMaterials() {
    if (rainbowShieldPowerup) {
        for (auto* r : {&DogIdleRend, &DogInGameRend, &PonyIdleRend, &PonyInGameRend, &CatIdleRend,
                        &CatInGameRend})
            Wear(*r, RainbowMat);
        return;
    }
    Wear(DogIdleRend, SkinAt(DogSkins, DogCurSkin));
    Wear(DogInGameRend, SkinAt(DogSkins, DogCurSkin));
    Wear(PonyIdleRend, SkinAt(PonySkins, PonyCurSkin));
    Wear(PonyInGameRend, SkinAt(PonySkins, PonyCurSkin));
    Wear(CatIdleRend, SkinAt(CatSkins, CatCurSkin));
    Wear(CatInGameRend, SkinAt(CatSkins, CatCurSkin));
}

// Queues an item without making it owned: isUnlocked is set later, by RefreshUnlockPopup or
// SettlePendingUnlocks.
void CharacterMovement::Grant(const shop::BuyablePtr& item) {
    // An item waiting for its popup is not owned yet, so every later check (a respawn, a second
    // list that names it) would meet it again: it is queued, sounded and shown once.
    if (std::find(ToUnlock.begin(), ToUnlock.end(), item) != ToUnlock.end()) return;
    // Without a game manager the item is still queued, but with no sound and no notification flag.
    GameManager* gm = GameManager::instance.get();
    if (gm) gm->PlaySFX(UnlockSting);
    ToUnlock.push_back(item);
    if (gm) gm->ShowNotification = true;
}

// Compares the game manager's statistics with each locked item's threshold. Thresholds are
// inclusive: with scoreToUnlock at 50, a Score of 50 grants the item and 49 does not. Owned items
// are skipped by isUnlocked, queued ones by Grant.
void CharacterMovement::CheckIfUnlockedCharacter() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    for (auto& item : ScoreUnlockables)
        if (item && item->ScoreBasedUnlock && !item->isUnlocked && gm->Score >= item->scoreToUnlock)
            Grant(item);
    for (auto& item : TimesPlayedUnlockables)
        if (item && item->TimesPlayedBasedUnlock && !item->isUnlocked &&
            gm->TimesPlayed >= item->TimesPlayedToUnlock)
            Grant(item);
    if (auto& i = PlatformSmashedUnlockable;
        i && !i->isUnlocked && gm->PlatformsSmashed >= i->SmashCountToUnlock)
        Grant(i);
    if (auto& i = PowerupsUsedUnlockable;
        i && !i->isUnlocked && gm->PowerupsUsed >= i->PowerupUsesToUnlock)
        Grant(i);
    if (auto& i = FinalWorldUnlockable;
        i && !i->isUnlocked && gm->FinalLevelReached >= i->FinalWorldReachesToUnlock)
        Grant(i);
}

// Fills the popup from the front of the queue and makes that item owned. The item stays queued
// until CloseUnlockPopup, so calling this again shows the same one.
void CharacterMovement::RefreshUnlockPopup() {
    if (ToUnlock.empty()) return;
    const shop::BuyablePtr& item = ToUnlock.front();
    if (!item) return;
    const struct {
        bool flag;
        const char* first;
        int threshold;
        const char* second;
    } texts[] = {
        {item->ScoreBasedUnlock,
         "You've unlocked a new character by reaching a score of \n <size=35>", item->scoreToUnlock,
         "</size>"},
        {item->PowerupsUsedBasedUnlock, "You've unlocked a new character by using \n <size=35>",
         item->PowerupUsesToUnlock, "</size> powerups!"},
        {item->PlatformSmashingBasedUnlock,
         "You've unlocked a new character by smashing \n <size=35>", item->SmashCountToUnlock,
         "</size> platforms!"},
        {item->TimesPlayedBasedUnlock, "You've unlocked a new character by playing \n <size=35>",
         item->TimesPlayedToUnlock, "</size> times!"},
        {item->FinalWorldBasedUnlock,
         "You've unlocked a new character by reaching the pink lands \n <size=35>",
         item->FinalWorldReachesToUnlock, "</size> times!"},
    };
    // The loop does not stop at the first match: an item with several rules ends up with the text
    // of the last matching row, so score and times played together show the times played text.
    for (auto& t : texts) {
        if (!t.flag) continue;
        MarkUnlocked(item);
        if (UnlockPopup) UnlockPopup->SetActive(true);
        if (UnlockName) UnlockName->text = item->name;
        if (Portrait) Portrait->sprite = item->Portrait;
        // A score threshold of 500 ends the text with "<size=35>500</size>".
        if (UnlockText) UnlockText->text = t.first + std::to_string(t.threshold) + t.second;
    }
}

// Only an item with an unlock rule is made owned, as only such an item has a popup text.
void CharacterMovement::MarkUnlocked(const shop::BuyablePtr& item) {
    if (!item || !(item->ScoreBasedUnlock || item->PowerupsUsedBasedUnlock ||
                   item->PlatformSmashingBasedUnlock || item->TimesPlayedBasedUnlock ||
                   item->FinalWorldBasedUnlock))
        return;
    item->isUnlocked = true;
}

// Makes every queued item owned without waiting for its popup. The queue is kept, so the popups
// can still be shown, and marking an item again there changes nothing.
void CharacterMovement::SettlePendingUnlocks() {
    for (auto& item : ToUnlock) MarkUnlocked(item);
}

// Drops the item just shown; the next one appears at the next RefreshUnlockPopup. The empty test
// matters because erasing at begin() of an empty container is undefined.
void CharacterMovement::CloseUnlockPopup() {
    if (!ToUnlock.empty()) ToUnlock.erase(ToUnlock.begin());
    if (UnlockPopup) UnlockPopup->SetActive(false);
}

}  // namespace player
