/*
 * Builds a small version of the gameplay scene in code and gives tests the steps they share:
 * loading it, allowing adverts and ending a run. LoadGameplay registers a builder under the
 * scene's name and loads it, so a restart inside the game runs the same builder again with the
 * fixture's current options. Those options have to be set before the load that should use them.
 */
#include "GameplayFixture.h"

#include "engine/SceneLoader.h"
#include "promo/BQConsentForm.h"
#include "services/GoogleAnalytics.h"
#include "services/HeyZapManager.h"
#include "services/PluginInterface.h"

namespace game_test {

using engine::Button;
using engine::SceneObject;
using engine::Text;

void GameplayFixture::SetUp() {
    EngineFixture::SetUp();
    // The consent flags are static and outlive a test, so they are put back here; otherwise an
    // earlier test could leave adverts allowed.
    promo::BQConsentForm::downloadedEEALocation = false;
    promo::BQConsentForm::isInEEAOrUnknown = false;
}

void GameplayFixture::LoadGameplay() {
    // The builder captures the fixture and reads its fields at each load, not at registration.
    E().scenes().Register("Gameplay", [this] {
        SceneObject::Create("AdvertTimeManager")
            ->AddComponent<game::AdvertTimeManager>()
            ->AdvertTimer = firstCountdown;
        SceneObject::Create("VideoRewardHelper")->AddComponent<services::VideoRewardHelper>();
        auto* helix = SceneObject::Create("Helix")->AddComponent<game::HelixController>();
        // Assigned on each build, so after a restart camera points at the new scene's object.
        camera = SceneObject::Create("Main Camera")->AddComponent<game::CameraMovement>();

        SceneObject* ui = SceneObject::Create("Canvas");
        auto object = [ui](const char* name) { return SceneObject::Create(name, ui); };
        auto text = [&](const char* name) { return object(name)->AddComponent<Text>(); };
        auto button = [&](const char* name) { return object(name)->AddComponent<Button>(); };
        // The restart and respawn fields hold the scene object and not the button component, hence
        // this variant.
        auto buttonObject = [&](const char* name) { return button(name)->gameObject(); };

        // The fields are filled after the component is added but before its first frame, so they
        // are ready when it first runs.
        auto* gm = SceneObject::Create("GameManager")->AddComponent<game::GameManager>();
        if (withPlayer)
            gm->player = SceneObject::Create("Player")->AddComponent<player::CharacterMovement>();
        gm->helix = helix;
        gm->ShopMenu = object("ShopMenu");
        gm->GameParent = object("GameParent");
        gm->SettingsParent = object("SettingsParent");
        gm->HouseAd = object("HouseAd");
        gm->RateMeMenu = object("RateMeMenu");
        gm->mainAS = object("SFX")->AddComponent<engine::AudioSource>();
        gm->musicAS = object("Music")->AddComponent<engine::AudioSource>();
        gm->scoreText = text("Score");
        gm->gameplayCoinsTextParent = object("CoinCounter");
        // A child of the counter object, which is the one that gets switched on and off.
        gm->gameplayCoinsText =
            SceneObject::Create("Coins", gm->gameplayCoinsTextParent.get())->AddComponent<Text>();
        gm->HighscoreText = text("Highscore");
        gm->coinsText = text("Balance");
        gm->d_HighscoreText = text("DeathHighscore");
        gm->d_coinsText = text("DeathBalance");
        gm->EndingText = text("Ending");
        gm->StartingUIObject = object("StartMenu");
        gm->DeathUI = object("DeathMenu");
        gm->RestartGameBttn = buttonObject("Restart");
        gm->RespawnButton = buttonObject("Respawn");
        gm->DoubleCoinsText = object("DoubleCoins");
        gm->InterstitialRewardVideo = object("EarnCoinsOffer");
        gm->InterstitialRewardVideoPopup = object("EarnCoinsPopup");
        gm->ShopNotification = object("ShopBadge");
        gm->ShopTutorialHand = object("TutorialHand");
        gm->ShopTutorialPonyHand = object("TutorialPonyHand");
        gm->ShopTutorialBuyHand = object("TutorialBuyHand");
        gm->PlayGameBttn = button("Play");
        gm->EarnCoinsBttn = button("EarnCoins");
        gm->SettingsBttn = button("Settings");
        gm->ShopBackBttn = button("ShopBack");
        // These begin hidden, so a test that finds one visible knows the game switched it on.
        for (const auto& o :
             {gm->ShopMenu, gm->SettingsParent, gm->RateMeMenu, gm->DeathUI, gm->RespawnButton,
              gm->InterstitialRewardVideoPopup, gm->ShopTutorialHand, gm->ShopTutorialPonyHand,
              gm->ShopTutorialBuyHand, gm->HouseAd, gm->InterstitialRewardVideo,
              gm->gameplayCoinsTextParent})
            o->SetActive(false);
        gm->Buyables = buyables;
    });
    E().scenes().LoadScene("Gameplay");
    Frame();  // the scene is built at the end of this frame
    Frame();  // first run and first frame
}

void GameplayFixture::OpenGate() {
    // Region known and outside the area: adverts are allowed without a stored consent choice.
    promo::BQConsentForm::downloadedEEALocation = true;
    promo::BQConsentForm::isInEEAOrUnknown = false;
}

void GameplayFixture::Die(int score) {
    // Sets the run's total and does not add to it, so a second death after a respawn passes the
    // full score.
    GM().Score = score;
    GM().OnPlayerDeath();
    // Lets the death screen update; the frame also counts toward a running countdown.
    Frame();
}

services::HeyZapManager& GameplayFixture::Adapter() {
    return *services::PluginInterface::HeyZapInstance();
}

}  // namespace game_test
