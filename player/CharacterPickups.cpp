// What the character does on entering the trigger volumes: goals, coins and power-ups.
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Collider.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "game/GameManager.h"
#include "game/HelixController.h"
#include "game/PlatformController.h"
#include "game/RingPieces.h"
#include "player/CharacterMovement.h"

namespace player {

using engine::SceneObject;
using game::GameManager;

// The name of the volume's object selects the action, so a renamed piece would fall through and do
// nothing. Goals raise the score and the combo that OnCollisionEnter later spends. Pick-ups
// deactivate their object so that it cannot be taken twice, and power-ups also set a flag and
// schedule its end.
void CharacterMovement::OnTriggerEnter(engine::Collider& other) {
    GameManager* gm = GameManager::instance.get();
    SceneObject* volume = other.gameObject();
    const std::string& name = volume->name();
    auto countPowerup = [gm] {
        if (gm) gm->PowerupsUsed = engine::SaturatingAdd(gm->PowerupsUsed, 1);
    };

    // The character rests on the top ring in the menu and after a death; a coin or power-up under
    // it then is not taken (it would count towards a run that has not started).
    const bool running = gm && gm->currentState == game::GameState::Gameplay;
    // Goals pass in any state and even without a game manager, so their branch still tests gm. The
    // other branches run only when gm is set.
    if (!running && name != game::pieces::kGoalTrigger) return;

    if (name == game::pieces::kGoalTrigger) {
        if (gm) gm->Score = engine::SaturatingAdd(gm->Score, 1);
        // Counts towards the smash: the third goal in a row without a landing brings this to 3,
        // the value OnCollisionEnter tests for.
        GoalCombo += 1;
        if (worldCanvas) {
            if (SceneObject* popup = PopupTextPrefab.Instantiate(&worldCanvas->transform())) {
                if (auto* t = popup->GetComponent<engine::Text>()) t->text = "+1";
                SceneObject::Destroy(popup, 1.0);
            }
        }
        // The trigger sits somewhere below the ring, so the controller is looked up through its
        // parents.
        if (auto* ring = volume->GetComponentInParent<game::PlatformController>())
            ring->DisableAllColliders();
        // Score has just gone up, so this is true on the goal that passes the record: with a
        // highScore of 10 it fires as Score goes from 10 to 11, and not at 12 while highScore is
        // still 10. A highScore of 0 means there is no record to beat, so a first run shows
        // nothing.
        if (gm && gm->Score - 1 == gm->highScore && gm->highScore != 0)
            ShowPowerupText("NEW HIGHSCORE");
    } else if (name == game::pieces::kCoin) {
        if (gm && gm->helix) {
            // Parented to the helix, not to the coin, because the coin is deactivated just below.
            // The position is then copied from the coin.
            SceneObject* fx = CoinEffect.Instantiate(gm->helix->transform());
            if (fx) fx->transform().SetPosition(volume->transform().position());
        }
        if (gm) gm->PlaySFX(CoinFX);
        volume->SetActive(false);
        // Coins taken in a row raise the pitch step by step, so four of them add 0.2; the next
        // base or kill platform contact sets it back to 1.
        if (gm && gm->mainAS) gm->mainAS->pitch += 0.05f;
        coinsThisGame = engine::SaturatingAdd(coinsThisGame, doubleCoinsPowerup ? 2 : 1);
        if (gm) gm->Coins = engine::SaturatingAdd(gm->Coins, 1);
    } else if (name == game::pieces::kDoubleCoins) {
        countPowerup();
        if (gm) gm->PlaySFX(DoublePointsFX);
        doubleCoinsPowerup = true;
        Invoke(&CharacterMovement::DisableDoubleCoins, 15.0);
        volume->SetActive(false);
    } else if (name == game::pieces::kShield) {
        countPowerup();
        if (gm) gm->PlaySFX(ShieldFX);
        rainbowShieldPowerup = true;
        ShowPowerupText("RAINBOW SHIELD");
        if (RainbowTimer) {
            RainbowTimer->gameObject()->SetActive(true);
            RainbowTimer->Play("Timer");
        }
        // The flag and the timer display are both switched off by this one call, so the display
        // lasts as long as the shield.
        Invoke(&CharacterMovement::DisableShieldPowerup, 20.0);
        volume->SetActive(false);
    } else if (name == game::pieces::kCoinPlatforms) {
        countPowerup();
        if (gm) gm->PlaySFX(PlatformCoinsFX);
        ShowPowerupText("COIN PLATFORMS");
        // Converts the rings already in the tower; children without a PlatformController are
        // skipped.
        if (PlatformParent)
            for (engine::Transform* ring : PlatformParent->transform().children())
                if (auto* pc = ring->gameObject()->GetComponent<game::PlatformController>())
                    pc->SwapToCoinPlatform();
        // Rings recycled while the power-up lasts come back as coin platforms too.
        coinPlatformPowerup = true;
        Invoke(&CharacterMovement::DisableCoinPlatform, CoinPlatformDuration);
        volume->SetActive(false);
    }
}

void CharacterMovement::ShowPowerupText(const std::string& Name) {
    StartTask(PowerupTextTask(Name));
}

// Runs as a coroutine: it shows the text, gives control back for one second and then hides it, so
// the game is not held up meanwhile.
engine::TimedTask CharacterMovement::PowerupTextTask(std::string Name) {
    if (PowerupCollectText) {
        PowerupCollectText->gameObject()->SetActive(true);
        PowerupCollectText->text = Name;
    }
    co_await engine::WaitSeconds(1.0);
    // Tested again because the text object may have gone during the wait.
    if (PowerupCollectText) PowerupCollectText->gameObject()->SetActive(false);
}

void CharacterMovement::DisableDoubleCoins() { doubleCoinsPowerup = false; }

// Ends both halves of the shield pick-up, the flag and the timer object. From here on a kill
// platform is fatal again below a combo of 3.
void CharacterMovement::DisableShieldPowerup() {
    rainbowShieldPowerup = false;
    if (RainbowTimer) RainbowTimer->gameObject()->SetActive(false);
}

// Stops later rings from being converted; rings already swapped are not changed back here.
void CharacterMovement::DisableCoinPlatform() { coinPlatformPowerup = false; }

}  // namespace player
