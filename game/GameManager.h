#pragma once
#include <climits>
#include <span>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TimedTask.h"
#include "game/GameState.h"
#include "shop/BuyableData.h"

namespace engine {
class SceneObject;
class AudioSource;
class Text;
class Button;
}  // namespace engine

namespace player {
class CharacterMovement;
}

namespace game {

class AdvertTimeManager;
class HelixController;

// Owns one play-through: state, score, coins, statistics, settings and advert pacing; the entry
// point of the UI's navigation commands. The newest manager replaces any older one.
class GameManager : public engine::Component {
  public:
    // Runs before the character, so progress is loaded when the character first runs.
    static constexpr int kExecutionOrder = -100;

    static engine::Ref<GameManager> instance;

    int Score = 0;
    int highScore = 0;
    int Coins = 0;
    engine::Ref<player::CharacterMovement> player;
    engine::Ref<HelixController> helix;
    engine::Ref<engine::SceneObject> ShopMenu, GameParent, SettingsParent;
    bool hasRespawned = false;
    int PlatformsSmashed = 0, PowerupsUsed = 0, FinalLevelReached = 0, TimesPlayed = 0;
    bool shopTutorial = true;
    engine::Ref<engine::SceneObject> HouseAd;
    bool hasRated = false;
    engine::Ref<engine::SceneObject> RateMeMenu;
    GameState currentState = GameState::Menu;
    bool MuteSFX = false, MuteMusic = false;
    engine::Ref<engine::AudioSource> mainAS, musicAS;
    engine::Ref<engine::Text> scoreText, gameplayCoinsText;
    engine::Ref<engine::SceneObject> gameplayCoinsTextParent;
    engine::Ref<engine::Text> HighscoreText, coinsText;
    engine::Ref<engine::Text> d_HighscoreText, d_coinsText, EndingText;
    engine::Ref<engine::SceneObject> StartingUIObject, DeathUI;
    engine::Ref<engine::SceneObject> RestartGameBttn, RespawnButton;
    engine::Ref<engine::SceneObject> DoubleCoinsText;
    engine::Ref<engine::SceneObject> InterstitialRewardVideo, InterstitialRewardVideoPopup;
    engine::Ref<engine::SceneObject> ShopNotification;
    engine::Ref<engine::SceneObject> ShopTutorialHand, ShopTutorialPonyHand, ShopTutorialBuyHand;
    engine::Ref<engine::Button> PlayGameBttn, EarnCoinsBttn, SettingsBttn, ShopBackBttn;
    bool ShowNotification = false;
    std::vector<shop::BuyableData> Buyables;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void PlayGame();
    void OnPlayerDeath();
    // What the run has paid into the wallet: the coins picked up and the score's payout. After a
    // respawn, what the run paid since it went on (the first death's card showed the rest).
    int RunEarnings() const;
    void RespawnPlayer();
    void ResetGame();
    void VideoWatched();
    void AddCoins(int coinsToAdd);
    void ShowRewardedAd();
    void ShowRespawnAd();
    void EnablePopup();
    void OpenShop();
    void CloseShop();
    void OpenSettings();
    void OpenShopSettings(engine::SceneObject* ShopSettings);
    void CloseSettings();
    void OpenLink(const std::string& link);
    void ShopTutorialDisable();
    void PlaySFX(const engine::AudioClipPtr& SoundToPlay);
    void MuteMusicPlayer();
    void MuteSFXPlayer();
    void SaveGame();
    void LoadGame();

    // One value of the progress in the store: its key, the field it fills (a number, or a flag
    // stored as 1 or 0), the default of a key not stored, and the range a stored number is held
    // to (outside it is damage, and loads as the default). Fields of the character are read and
    // written only while the character is there; without it their stored values are left alone.
    struct SavedKey {
        const char* key;
        const char* meaning;
        int* (*number)(GameManager&);
        bool* (*flag)(GameManager&);
        int fallback = 0;
        int lowest = INT_MIN;
        int highest = INT_MAX;
    };
    // Every key LoadGame reads and SaveGame writes, in that order. After them come the
    // catalogue items' ownership flags, "<position>_Unlocked" (kUnlockedSuffix).
    static std::span<const SavedKey> SavedKeys();
    static constexpr const char* kUnlockedSuffix = "_Unlocked";
    engine::TimedTask ShowBannerAfterTime();
    // False until LoadGame: the fields hold defaults, not the player's progress.
    bool loaded() const { return loaded_; }

  private:
    // The interstitial's countdown; false when an interstitial fell due with none to show (it
    // counts as watched and the rest of the frame's update is skipped).
    bool CountDownToInterstitial(AdvertTimeManager* timer);
    // The house advert and the free-coins offer, shown only where adverts may run.
    void ShowAdvertOffers();
    // What each state shows, every frame.
    void UpdateMenu(AdvertTimeManager* timer);
    void UpdateDeathScreen(AdvertTimeManager* timer);
    void UpdateRun(AdvertTimeManager* timer);

    // Set by LoadGame. Until then this manager holds defaults, not the player's progress.
    bool loaded_ = false;
    // The balance when the run began or went on from a respawn.
    int runStartCoins_ = 0;
};

}  // namespace game
