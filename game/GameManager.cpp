#include "game/GameManager.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/AppFacts.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "game/AdvertTimeManager.h"
#include "game/HelixController.h"
#include "player/CharacterMovement.h"
#include "promo/BQConsentForm.h"
#include "services/GoogleAnalytics.h"
#include "services/PluginInterface.h"
#include "services/RedMaple.h"
#include "services/RewardType.h"
#include "services/VideoRewardHelper.h"

namespace game {

using engine::Ref;
using engine::SceneObject;
using engine::Show;
using promo::BQConsentForm;
using services::PluginInterface;
using services::RedMaple;
using services::RewardType;
using services::VideoRewardHelper;

Ref<GameManager> GameManager::instance;

namespace {

// Unassigned references are skipped here and in the two helpers below, so a scene may leave out a
// text or button.
void SetText(const Ref<engine::Text>& t, const std::string& s) {
    if (t) t->text = s;
}

void SetInteractable(const Ref<engine::Button>& b, bool on) {
    if (b) b->interactable = on;
}

// The button carried by a scene object such as RestartGameBttn.
void SetButtonOn(const Ref<SceneObject>& o, bool on) {
    if (!o) return;
    if (auto* b = o->GetComponent<engine::Button>()) b->interactable = on;
}

// The "00" pattern: at least two digits.
std::string TwoDigits(int n) {
    // Formatted by hand: the score's text is set every frame, and snprintf was most of that.
    std::string digits = std::to_string(n < 0 ? -static_cast<long long>(n) : n);
    // 5 becomes "05", -5 becomes "-05" and 123 stays as it is. The value is widened before it is
    // negated because the lowest int has no positive counterpart in int.
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return n < 0 ? "-" + digits : digits;
}

bool Online() { return engine::Engine::Get().app().online(); }

// This manager's own test: unlike the advert gate it does not wait for the region answer.
bool ConsentPermitsAdverts() {
    // Outside the EEA adverts may run at once; inside it, or while the region is unknown, only
    // after hasPickedConsent() reports true.
    return !BQConsentForm::isInEEAOrUnknown || BQConsentForm::hasPickedConsent();
}

// Flags are stored as integers: any nonzero value reads as true, and fallback applies when the key
// is absent.
bool ReadFlag(const std::string& key, int fallback) {
    return engine::Engine::Get().prefs().GetInt(key, fallback) != 0;
}
void WriteFlag(const std::string& key, bool on) {
    engine::Engine::Get().prefs().SetInt(key, on ? 1 : 0);
}

}  // namespace

void GameManager::Awake() {
    // Without this test a repeated Awake would find itself as the older manager and destroy its
    // own object.
    if (instance == this) return;
    if (GameManager* older = instance.get()) SceneObject::Destroy(older->gameObject());
    instance = this;
}

void GameManager::Start() {
    SceneObject::DontDestroyOnLoad(gameObject());
    // Must come before the music check below, since MuteMusic is still false by default until the
    // stored setting has been read.
    LoadGame();
    if (MuteMusic && musicAS) musicAS->SetEnabled(false);
    StartTask(ShowBannerAfterTime());
    currentState = GameState::Menu;
}

engine::TimedTask GameManager::ShowBannerAfterTime() {
    co_await engine::WaitSeconds(2.5);
    RedMaple::RedMapleAdInstance()->ShowBanner();
}

void GameManager::Update() {
    AdvertTimeManager* timer = AdvertTimeManager::instance.get();

    Show(ShopNotification, ShowNotification);

    // OnPlayerDeath counts the plays and the count is saved, so this holds in the menu after the
    // third death, until a fourth or until hasRated is set.
    if (TimesPlayed == 3 && currentState == GameState::Menu && Online() && !hasRated)
        Show(RateMeMenu, true);

    // A false result ends this frame's update, so offers and screens keep what they showed before;
    // the countdown has been reset by then, and the next frame carries on normally.
    if (!CountDownToInterstitial(timer)) return;
    ShowAdvertOffers();

    if (player && gameplayCoinsTextParent) {
        switch (currentState) {
            case GameState::Menu:
                UpdateMenu(timer);
                break;
            case GameState::Respawning:
                UpdateDeathScreen(timer);
                break;
            case GameState::Gameplay:
                UpdateRun(timer);
                break;
            case GameState::Shopping:
                Show(DeathUI, false);
                Show(StartingUIObject, false);
                if (scoreText) scoreText->gameObject()->SetActive(true);
                break;
        }
    }

    // The badge belongs to the run, like the run's coins: the death card's house advert sits
    // where it would be. It comes back with a respawn if the power-up still runs.
    if (player)
        Show(DoubleCoinsText, player->doubleCoinsPowerup && currentState == GameState::Gameplay);
}

bool GameManager::CountDownToInterstitial(AdvertTimeManager* timer) {
    // Time counts only while useTimer is set: UpdateMenu clears it, and UpdateRun and
    // UpdateDeathScreen set it.
    if (timer && timer->useTimer && timer->AdvertTimer > 0)
        timer->AdvertTimer -= static_cast<float>(engine::Engine::Get().deltaTime());

    // The advert falls due at 5 seconds left, not at 0: a countdown started at 60 gets there after
    // 55 counted seconds.
    if (timer && timer->AdvertTimer <= 5) {
        if (!ConsentPermitsAdverts() || !Online() ||
            !RedMaple::RedMapleAdInstance()->IsInterstitialAvailable()) {
            // Restarts the countdown at 60 and requests another interstitial, so a failed attempt
            // is not repeated every frame.
            VideoWatched();
            return false;
        }
        timer->processingAd = true;
        timer->useTimer = false;
    }

    // The state is taken from the current instance, which need not be this object. A due advert
    // waits through the run and is armed only on the death screen, where ResetGame picks it up.
    GameManager* live = instance.get();
    if (timer && !timer->showingAd && timer->processingAd && live &&
        live->currentState == GameState::Respawning)
        timer->showingAd = true;
    else
        SetButtonOn(RestartGameBttn, true);
    return true;
}

void GameManager::ShowAdvertOffers() {
    // The house advert needs just the region answer and a connection; the video offer also needs a
    // loaded video and consent.
    if (BQConsentForm::downloadedEEALocation && Online()) {
        Show(HouseAd, true);
        Show(InterstitialRewardVideo,
             RedMaple::RedMapleAdInstance()->IsVideoAvailable() && ConsentPermitsAdverts());
    } else {
        Show(HouseAd, false);
        Show(InterstitialRewardVideo, false);
    }
}

void GameManager::UpdateMenu(AdvertTimeManager* timer) {
    if (timer) timer->useTimer = false;
    // After the first death the menu locks these buttons and points at the shop. The lock is
    // renewed every frame until ShopTutorialDisable clears shopTutorial.
    if (shopTutorial && TimesPlayed == 1) {
        SetInteractable(PlayGameBttn, false);
        SetInteractable(SettingsBttn, false);
        SetInteractable(EarnCoinsBttn, false);
        SetInteractable(ShopBackBttn, false);
        Show(ShopTutorialHand, true);
        Show(ShopTutorialPonyHand, true);
    } else {
        // Releases the back button once the tutorial is over; ShopTutorialDisable unlocks the
        // other three itself.
        SetInteractable(ShopBackBttn, true);
    }
    if (helix) helix->canMoveHelix = true;
    Show(StartingUIObject, true);
    Show(gameplayCoinsTextParent, false);
    Show(DeathUI, false);
    SetText(HighscoreText, "HIGHSCORE: " + std::to_string(highScore));
    SetText(coinsText, std::to_string(Coins));
}

void GameManager::UpdateDeathScreen(AdvertTimeManager* timer) {
    if (timer) timer->useTimer = true;
    if (helix) helix->canMoveHelix = false;
    Show(gameplayCoinsTextParent, false);
    SetButtonOn(RestartGameBttn, true);
    Show(DeathUI, true);
    SetText(d_HighscoreText, "HIGHSCORE: " + std::to_string(highScore));
    // Coins already contains this run's score, because OnPlayerDeath pays it out before this
    // screen is first drawn.
    SetText(d_coinsText, std::to_string(Coins));
    // The coins this run earned are those picked up and the score's payout: the card's one coin
    // figure, which its wallet counts up by.
    SetText(EndingText, "<size=20>COINS EARNED +" + std::to_string(RunEarnings()) +
                            "\n</size>YOUR SCORE\n<SIZE=60>" + std::to_string(Score) + "</SIZE>");
}

int GameManager::RunEarnings() const {
    // The wallet's own change: a coin picked up during double coins counts two in the run's
    // coin figure but pays one, and a run that went on from a respawn paid its first coins on
    // the first death's card.
    const long long gained = static_cast<long long>(Coins) - runStartCoins_;
    return static_cast<int>(std::clamp<long long>(gained, 0, std::numeric_limits<int>::max()));
}

void GameManager::UpdateRun(AdvertTimeManager* timer) {
    if (timer) timer->useTimer = true;
    SetText(scoreText, TwoDigits(Score));
    if (helix) helix->canMoveHelix = true;
    Show(StartingUIObject, false);
    Show(gameplayCoinsTextParent, true);
    Show(DeathUI, false);
    // player is used without a test because Update calls this method only while the character
    // exists.
    SetText(gameplayCoinsText, TwoDigits(player->coinsThisGame));
}

void GameManager::OnApplicationPause(bool paused) {
    // A paused app may be killed by the system without another callback, so this can be the last
    // chance to save.
    if (paused) SaveGame();
}

void GameManager::OnApplicationQuit() { SaveGame(); }

void GameManager::PlayGame() {
    currentState = GameState::Gameplay;
    runStartCoins_ = Coins;
}

void GameManager::OnPlayerDeath() {
    currentState = GameState::Respawning;
    TimesPlayed = engine::SaturatingAdd(TimesPlayed, 1);

    int runCoins = player ? player->coinsThisGame : 0;
    auto* analytics = PluginInterface::GoogleAnalyticsInstance();
    analytics->LogPageView("Death Menu");
    analytics->LogEvent(
        "Player", "Died",
        "Score: " + std::to_string(Score) + " || Coins: " + std::to_string(runCoins), 0);

    // A video loaded before the network went cannot be shown without it: offline, the offer
    // would do nothing when tapped, so it is not made.
    bool offerRespawn = !hasRespawned && BQConsentForm::downloadedEEALocation &&
                        RedMaple::RedMapleAdInstance()->IsVideoAvailable() &&
                        ConsentPermitsAdverts() && Online();
    Show(RespawnButton, offerRespawn);
    SetButtonOn(RespawnButton, offerRespawn);
    Show(RestartGameBttn, true);

    if (Score > highScore) highScore = Score;
    Coins = engine::SaturatingAdd(Coins, Score);
}

void GameManager::RespawnPlayer() {
    // Only a death can be undone; a late or stray video report elsewhere changes nothing.
    if (currentState != GameState::Respawning) return;
    engine::EngineLog::Log("Last reward: Respawn");
    hasRespawned = true;
    PluginInterface::GoogleAnalyticsInstance()->LogEvent("Player", "Respawned", "", 0);
    currentState = GameState::Gameplay;
    runStartCoins_ = Coins;
    if (player) player->RespawnPlayer();
}

void GameManager::ResetGame() {
    // showingAd is set by CountDownToInterstitial on the death screen; a restart without it goes
    // straight to saving and reloading.
    if (AdvertTimeManager* timer = AdvertTimeManager::instance.get(); timer && timer->showingAd) {
        RedMaple::RedMapleAdInstance()->ShowInterstitial();
        // The record outlives the reload; start the next countdown now, or a freshly fetched
        // interstitial would be shown again at the very next restart.
        VideoWatched();
    }
    // Has to precede the reload: the next manager's Awake destroys this one and its Start reads
    // the progress from the preferences.
    SaveGame();
    engine::Engine::Get().scenes().ReloadActive();
}

void GameManager::VideoWatched() {
    // Requested even when no countdown record exists; only the reset below depends on it.
    RedMaple::RedMapleAdInstance()->LoadInterstitial();
    if (AdvertTimeManager* timer = AdvertTimeManager::instance.get()) {
        timer->AdvertTimer = 60;
        timer->useTimer = true;
        timer->processingAd = false;
        timer->showingAd = false;
    }
}

// Changes the wallet in memory only; the new amount reaches the disk with the next SaveGame.
void GameManager::AddCoins(int coinsToAdd) { Coins = engine::SaturatingAdd(Coins, coinsToAdd); }

void GameManager::ShowRewardedAd() {
    VideoRewardHelper::Instance()->WatchVideo(RewardType::basicCoins);
}

void GameManager::ShowRespawnAd() {
    VideoRewardHelper::Instance()->WatchVideo(RewardType::basicRez);
}

void GameManager::EnablePopup() {
    engine::EngineLog::Log("Last reward: Enable Popup");
    Show(InterstitialRewardVideoPopup, true);
}

void GameManager::OpenShop() {
    currentState = GameState::Shopping;
    // Update hides the badge on its next pass, and the next save stores it as seen.
    ShowNotification = false;
    PluginInterface::GoogleAnalyticsInstance()->LogPageView("Shop");
    Show(ShopMenu, true);
    Show(GameParent, false);
}

void GameManager::CloseShop() {
    Show(GameParent, true);
    Show(ShopMenu, false);
    // Closing leads to the menu whatever state the shop was opened from.
    currentState = GameState::Menu;
}

void GameManager::OpenSettings() {
    PluginInterface::GoogleAnalyticsInstance()->LogPageView("Settings");
    Show(SettingsParent, true);
}

void GameManager::OpenShopSettings(SceneObject* ShopSettings) {
    PluginInterface::GoogleAnalyticsInstance()->LogPageView("Settings");
    if (ShopSettings) ShopSettings->SetActive(true);
}

void GameManager::CloseSettings() { Show(SettingsParent, false); }

void GameManager::OpenLink(const std::string& link) { engine::Engine::Get().app().OpenURL(link); }

void GameManager::ShopTutorialDisable() {
    // Does nothing outside the tutorial, so later calls cannot bring up ShopTutorialBuyHand again.
    if (!shopTutorial || TimesPlayed != 1) return;
    shopTutorial = false;
    SetInteractable(PlayGameBttn, true);
    SetInteractable(SettingsBttn, true);
    SetInteractable(EarnCoinsBttn, true);
    Show(ShopTutorialHand, false);
    Show(ShopTutorialPonyHand, false);
    Show(ShopTutorialBuyHand, true);
}

void GameManager::PlaySFX(const engine::AudioClipPtr& SoundToPlay) {
    if (MuteSFX || !mainAS) return;
    mainAS->PlayOneShot(SoundToPlay);
}

void GameManager::MuteMusicPlayer() {
    // Applies the setting rather than toggling it: MuteMusic must be changed before this call.
    // MuteSFXPlayer works the same way with MuteSFX.
    if (musicAS) musicAS->SetEnabled(!MuteMusic);
}

void GameManager::MuteSFXPlayer() {
    if (mainAS) mainAS->SetEnabled(!MuteSFX);
}

namespace {
using Key = GameManager::SavedKey;
int* Character(GameManager& gm, int player::CharacterMovement::*field) {
    return gm.player ? &(gm.player.get()->*field) : nullptr;
}
// The stored names are the game's own, misspellings included, so older progress still loads.
const Key kSavedKeys[] = {
    {"Highscore", "best score of a run", [](GameManager& g) { return &g.highScore; }, nullptr},
    // No play takes the balance below zero; a stored debt is damage, not the player's.
    {"Currency", "coin balance", [](GameManager& g) { return &g.Coins; }, nullptr, 0, 0},
    {"DogCharacterSkin", "the dog's skin (strip position)",
     [](GameManager& g) { return Character(g, &player::CharacterMovement::DogCurSkin); }, nullptr},
    {"PonyCharacterSkin", "the pony's skin",
     [](GameManager& g) { return Character(g, &player::CharacterMovement::PonyCurSkin); }, nullptr},
    {"CatCharacterSkin", "the cat's skin",
     [](GameManager& g) { return Character(g, &player::CharacterMovement::CatCurSkin); }, nullptr},
    {"TimesPlayed", "runs ended by a death", [](GameManager& g) { return &g.TimesPlayed; },
     nullptr},
    {"PlatformsSmahed", "rings smashed", [](GameManager& g) { return &g.PlatformsSmashed; },
     nullptr},
    {"PowerupsUsed", "power-ups taken", [](GameManager& g) { return &g.PowerupsUsed; }, nullptr},
    {"FinalWorldReach", "times the final world was reached",
     [](GameManager& g) { return &g.FinalLevelReached; }, nullptr},
    {"CharacterSelection", "the animal played (1 dog, 2 pony, 3 cat; 0 the dog)",
     [](GameManager& g) { return Character(g, &player::CharacterMovement::curCharacter); },
     nullptr},
    {"MuteMusic", "music off", nullptr, [](GameManager& g) { return &g.MuteMusic; }},
    {"MuteSFX", "sound effects off", nullptr, [](GameManager& g) { return &g.MuteSFX; }},
    {"ShowNotif", "return reminders on", nullptr,
     [](GameManager& g) { return &g.ShowNotification; }},
    {"ShopTutorial", "the first-death shop tutorial is still to come", nullptr,
     [](GameManager& g) { return &g.shopTutorial; }, 1},
    {"hasRated", "the rate-me popup was answered", nullptr,
     [](GameManager& g) { return &g.hasRated; }},
};
}  // namespace

std::span<const GameManager::SavedKey> GameManager::SavedKeys() { return kSavedKeys; }

void GameManager::LoadGame() {
    auto& p = engine::Engine::Get().prefs();
    for (const SavedKey& k : kSavedKeys) {
        if (k.flag) {
            *k.flag(*this) = ReadFlag(k.key, k.fallback);
            continue;
        }
        int* field = k.number(*this);
        if (!field) continue;
        const int stored = p.GetInt(k.key, k.fallback);
        *field = stored;
        if (stored < k.lowest || stored > k.highest) {
            const std::string bound = stored < k.lowest ? " is below " + std::to_string(k.lowest)
                                                        : " is above " + std::to_string(k.highest);
            engine::EngineLog::LogWarning("GameManager: the stored " + std::string(k.meaning) +
                                          " " + std::to_string(stored) + bound +
                                          "; playing on with " + std::to_string(k.fallback));
            *field = k.fallback;
        }
    }
    for (std::size_t i = 0; i < Buyables.size(); ++i) {
        const std::string key = std::to_string(i) + kUnlockedSuffix;
        if (!p.HasKey(key)) continue;
        shop::BuyableData& rec = Buyables[i];
        rec.isUnlocked = ReadFlag(key, 0);
        if (rec.thisBuyable) rec.thisBuyable->isUnlocked = rec.isUnlocked;
    }
    loaded_ = true;
}

// A manager that has not loaded yet (a pause or quit in the frame after a scene load) would
// write its defaults over the stored progress, so it saves nothing. Each save is committed at
// once: a run's progress is on disk from the next restart on, even if the process is killed.
void GameManager::SaveGame() {
    if (!loaded_) return;
    if (player) player->SettlePendingUnlocks();
    auto& p = engine::Engine::Get().prefs();
    for (const SavedKey& k : kSavedKeys) {
        if (k.flag)
            WriteFlag(k.key, *k.flag(*this));
        else if (const int* field = k.number(*this))
            p.SetInt(k.key, *field);
    }
    for (std::size_t i = 0; i < Buyables.size(); ++i) {
        shop::BuyableData& rec = Buyables[i];
        if (rec.thisBuyable) rec.isUnlocked = rec.thisBuyable->isUnlocked;
        WriteFlag(std::to_string(i) + kUnlockedSuffix, rec.isUnlocked);
    }
    p.Save();
}

}  // namespace game
