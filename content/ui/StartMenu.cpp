#include "content/ui/Pulse.h"
#include "content/ui/Screens.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidgetNames.h"
#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "game/CameraMovement.h"
#include "game/GameManager.h"

namespace content {

namespace u = ui;

namespace {

// Shows its notice while the progress store cannot save.
class SaveNotice : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> notice;
    static bool Due() { return !engine::Engine::Get().prefs().problem().empty(); }
    void Update() override {
        if (notice && notice->activeSelf() != Due()) notice->SetActive(Due());
    }
};

}  // namespace

void BuildStartMenu(engine::SceneObject* parent, game::GameManager& gm,
                    game::CameraMovement& camera) {
    auto* menu = u::Group(parent, "StartingUI");
    gm.StartingUIObject = menu;
    // The top bar, title and score keep to the window's top edge, the buttons to its bottom
    // edge, so a tall window opens the middle, where the animal stands, wider still.
    auto* top = u::Pin(u::Group(menu, "Top"), 0, -1);
    auto* bottom = u::Pin(u::Group(menu, "Bottom"), 0, 1);
    u::Label(top, "Title", {0, 136, 720, 170}, "SKYPAW\n<size=92>BOUNCE</size>", 66, u::kWhite);
    gm.HighscoreText = u::Label(top, "HighscoreText", {0, 308, 720, 50}, "HIGHSCORE: 0", 36);
    // Without a store the progress of this session is lost at exit; the player should know
    // before playing, not find the shop empty next time. A store can also stop saving later
    // (a full quota) and start again, so the notice follows it.
    engine::Text* notice = u::Label(top, widgets::kSaveNotice, {40, 530, 640, 80},
                                    "PROGRESS CANNOT BE SAVED\n<size=26>THIS SESSION</size>", 32,
                                    {1.0f, 0.85f, 0.3f, 1});
    top->AddComponent<SaveNotice>()->notice = notice->gameObject();
    notice->gameObject()->SetActive(SaveNotice::Due());
    engine::Text* balance = u::CoinPill(top, "CoinsPill", {500, 40, 190, 70});
    u::Pin(balance->transform()->parent()->gameObject(), 1, -1);  // the top right corner
    gm.coinsText = balance;
    // Under the drag hint and above the banner strip.
    gm.PlayGameBttn =
        u::MakeButton(bottom, widgets::kPlayButton, {160, 925, 400, 110}, "PLAY", u::kGreen,
                      u::Bind(&gm, [](game::GameManager& g) { g.PlayGame(); }), 60);
    auto* shopBtn =
        u::MakeButton(bottom, widgets::kShopButton, {60, 1084, 180, 100}, "SHOP", u::kAccent,
                      u::Bind(&camera, [](game::CameraMovement& c) { c.OpenShop(); }), 38);
    auto* badge = u::Panel(shopBtn->gameObject(), "ShopNotification", {150, -14, 44, 44},
                           {0.95f, 0.2f, 0.25f, 1}, "circle");
    u::Label(badge->gameObject(), "Text", {0, 0, 44, 44}, "!", 30);
    badge->raycastTarget = false;
    badge->gameObject()->SetActive(false);
    gm.ShopNotification = badge->gameObject();
    auto* earn = u::Group(bottom, "InterstitialRewardVideo", false);
    gm.InterstitialRewardVideo = earn;
    gm.EarnCoinsBttn =
        u::MakeButton(earn, widgets::kEarnCoinsButton, {270, 1084, 180, 100}, "FREE\nCOINS",
                      u::kGold, u::Bind(&gm, [](game::GameManager& g) { g.ShowRewardedAd(); }), 30);
    gm.SettingsBttn = u::MakeButton(
        bottom, widgets::kSettingsButton, {480, 1084, 180, 100}, "SETTINGS",
        {0.45f, 0.5f, 0.85f, 1}, u::Bind(&gm, [](game::GameManager& g) { g.OpenSettings(); }), 26);
    // Locked by the first-death tutorial: a padlock says so.
    for (engine::Button* b : {gm.PlayGameBttn.get(), gm.EarnCoinsBttn.get(), gm.SettingsBttn.get()})
        u::Padlock(b);
    // The hand points up into the shop button from its lower corner, right of the label's letters
    // and short of the next button even as it pulses, clear of the banner strip below; its
    // caption sits between the play button and the row.
    auto* hands = u::Pin(u::Group(parent, "ShopTutorial"), 0, 1);
    auto* tutorialHand =
        u::Panel(hands, widgets::kShopTutorialHand, {206, 1126, 56, 56}, u::kWhite, "hand");
    tutorialHand->raycastTarget = false;
    tutorialHand->gameObject()->AddComponent<Pulse>();
    u::Label(tutorialHand->gameObject(), "Caption", {-166, -86, 340, 40}, "NEW LOOKS INSIDE!", 28,
             u::kGold, engine::TextAlign::Left);
    tutorialHand->gameObject()->SetActive(false);
    gm.ShopTutorialHand = tutorialHand->gameObject();
}

}  // namespace content
