// The shop screen in the real scene: strips, drag and snap, the information panel, buy and use.
#include <cctype>
#include <functional>
#include <map>
#include <string>

#include "SceneFixture.h"
#include "content/Tuning.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidgetNames.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/MeshRenderer.h"
#include "engine/Text.h"
#include "engine/UISystem.h"
#include "engine/Widget.h"
#include "engine/ports/AdMediationSdk.h"
#include "game/CameraMovement.h"
#include "platform/posix/SqliteKeyValueStore.h"
#include "promo/BQConsentForm.h"
#include "shop/ShopCharacterAssignment.h"
#include "shop/ShopManager.h"

namespace game_test {
namespace {

class ShopTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        E().FindObjectOfType<game::CameraMovement>()->OpenShop();
        Frames(30);
    }
    shop::ShopManager& Shop() { return *GM().ShopMenu->GetComponent<shop::ShopManager>(); }
    float StripX() { return Shop().CurrentStrip()->transform().position().x; }
    bool Shown(const engine::Ref<engine::SceneObject>& o) { return o && o->activeSelf(); }
    static std::string Upper(std::string t) {
        for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return t;
    }
    bool Clickable(const engine::Ref<engine::SceneObject>& o) {
        return o->GetComponent<engine::Button>()->interactable;
    }
    // Puts item k of the current strip in the centre and lets the panel refresh.
    void Select(int k) {
        Shop().CurrentStrip()->transform().SetPosition({-5.0f * static_cast<float>(k), 1.5f, 0});
        Frames(2);
    }
    void Drag(float fromX, float toX) {
        E().input().FingerDown(0, {fromX, 600});
        Frame();
        E().input().FingerMove(0, {toX, 600});
        Frame();
    }
};

TEST_F(ShopTest, OpeningBuildsThreeStripsOfEightWithOwnershipColours) {
    EXPECT_EQ(GM().currentState, game::GameState::Shopping);
    EXPECT_FALSE(GM().GameParent->activeSelf());  // the world hides behind the shop
    ASSERT_EQ(Shop().ShopObjects.size(), 24u);
    EXPECT_EQ(Shop().curSection, shop::ShopManager::Section::Section1);
    EXPECT_TRUE(Shop().ShopItem1Parent->activeSelf());
    EXPECT_FALSE(Shop().ShopItem2Parent->activeSelf());
    for (auto& o : Shop().ShopObjects) {
        auto* a = o->GetComponent<shop::ShopCharacterAssignment>();
        EXPECT_EQ(a->thisCharacterMesh->material(), a->thisBuyable->thisMaterial);
        EXPECT_EQ(o->GetComponent<engine::MeshRenderer>()->material(),
                  a->thisBuyable->isUnlocked ? Shop().UnlockedMat : Shop().LockedMat);
    }
    auto* first = Shop().ShopObjects[1]->GetComponent<shop::ShopCharacterAssignment>();
    EXPECT_NEAR(Shop().ShopObjects[1]->transform().position().x, 5.0f, 1e-4);
    EXPECT_EQ(first->nameText->text, "SNOWY");
    Shop().ChangeSection(3);
    EXPECT_TRUE(Shop().ShopItem3Parent->activeSelf());
    EXPECT_FALSE(Shop().ShopItem1Parent->activeSelf());
    Shop().ChangeSection(7);
    EXPECT_EQ(Shop().curSection, shop::ShopManager::Section::Section3);

    // Closing tears the strips down and puts them back at the start.
    Select(3);
    E().FindObjectOfType<game::CameraMovement>()->CloseShop();
    Frame();
    EXPECT_EQ(Count("DogShopItem") + Count("PonyShopItem") + Count("CatShopItem"), 0);
    EXPECT_FLOAT_EQ(Shop().ShopItem3Parent->transform().localPosition().x, 0.0f);
    EXPECT_EQ(GM().currentState, game::GameState::Menu);
}

TEST_F(ShopTest, DragClampAndSnap) {
    E().input().FingerDown(0, {400, 600});
    Frame();
    EXPECT_FLOAT_EQ(StripX(), 0.0f);  // the first frame of a drag moves nothing
    E().input().FingerMove(0, {300, 600});
    Frame();
    EXPECT_NEAR(StripX(), -2.0f, 1e-4);  // 100 px left: 2 units left
    E().input().FingerMove(0, {600, 600});
    Frame();
    EXPECT_FLOAT_EQ(StripX(), 0.0f);  // stopped at the start, at strip height
    EXPECT_FLOAT_EQ(Shop().CurrentStrip()->transform().position().y, 1.5f);
    E().input().FingerMove(0, {-2000, 600});
    Frame();
    EXPECT_FLOAT_EQ(StripX(), -35.0f);  // and at the far end
    // Drag back to -6.5 and let go there: item 1 is already selected and the strip glides to -5.
    E().input().FingerMove(0, {-2000 + 28.5f * 50, 600});
    Frame();
    EXPECT_NEAR(StripX(), -6.5f, 1e-3);
    EXPECT_EQ(Shop().thisBuyable, Shop().Item1Buyables[1]);
    E().input().FingerUp(0, {-575, 600});
    Frame();
    EXPECT_FALSE(Shop().lastPos.has_value());
    Frames(120);
    EXPECT_NEAR(StripX(), -5.0f, 0.01);
}

// A press on the screen's widgets (the strip's tab, the information card) is theirs: dragging
// from there leaves the strip where it is.
TEST_F(ShopTest, ADragThatBeginsOnAWidgetLeavesTheStrip) {
    for (const char* name : {"TabDOG", "InfoCard"}) {
        SCOPED_TRACE(name);
        engine::Rect r = E().FindObject(name)->GetComponent<engine::Widget>()->CanvasRect();
        const engine::Vec2 at = E().ui().CanvasToScreen({r.x + r.width / 2, r.y + r.height / 2});
        E().input().FingerDown(0, at);
        Frame();
        for (float dx : {-100.0f, -200.0f}) {
            E().input().FingerMove(0, {at.x + dx, at.y});
            Frame();
        }
        EXPECT_FLOAT_EQ(StripX(), 0.0f);
        E().input().FingerUp(0, {at.x - 200, at.y});
        Frames(2);
    }
}

TEST_F(ShopTest, PanelShowsWhatEachItemNeeds) {
    auto& s = Shop();
    GM().Coins = 0;
    Select(0);  // owned starter, and worn: nothing to use
    EXPECT_FALSE(Shown(s.UseBttnGO));
    EXPECT_FALSE(Shown(s.BuyBttnGO));
    EXPECT_EQ(E().FindObject("OwnedText")->GetComponent<engine::Text>()->text, "WORN");
    EXPECT_FALSE(Shown(s.UnlockCostParent) || Shown(s.ProgressBarParent));
    s.Item1Buyables[3]->isUnlocked = true;
    Select(3);  // owned, not worn: it can be used
    EXPECT_TRUE(Shown(s.UseBttnGO));
    EXPECT_TRUE(Clickable(s.UseBttnGO));
    EXPECT_EQ(s.UseBttnText->text, "USE " + Upper(s.Item1Buyables[3]->name));
    EXPECT_EQ(E().FindObject("OwnedText")->GetComponent<engine::Text>()->text, "OWNED");
    s.Item1Buyables[3]->isUnlocked = false;

    Select(1);  // a coin item the player cannot afford
    EXPECT_TRUE(Shown(s.BuyBttnGO));
    EXPECT_TRUE(Shown(s.UnlockCostParent));
    EXPECT_EQ(s.BuyBttnText->text, "PURCHASE SNOWY");
    EXPECT_EQ(s.costText->text, std::to_string(s.Item1Buyables[1]->cost));
    // The player presses the real button and learns why nothing was bought.
    ASSERT_TRUE(s.BuyBttnGO->GetComponent<engine::Button>()->Click());
    EXPECT_TRUE(Shown(s.NotEnoughCoinsPopup));
    EXPECT_FALSE(s.Item1Buyables[1]->isUnlocked);
    EXPECT_EQ(GM().Coins, 0);

    // A score item reads like every other rule: what to do, and the best run so far on the bar.
    GM().highScore = 4;
    Select(2);
    const int needed = s.Item1Buyables[2]->scoreToUnlock;
    EXPECT_TRUE(Shown(s.ScoreUnlockParent) && Shown(s.ProgressBarParent));
    EXPECT_FALSE(Shown(s.UnlockCostParent));
    EXPECT_EQ(s.scoreText->text, "SCORE " + std::to_string(needed) + " IN A RUN TO UNLOCK");
    EXPECT_EQ(s.ProgressBarText->text, "4/" + std::to_string(needed));
    EXPECT_FALSE(Clickable(s.UseBttnGO));
    // Locked, not a green promise.
    EXPECT_EQ(s.UseBttnText->text, "LOCKED");
    EXPECT_NE(s.UseBttnGO->GetComponent<engine::Button>()->color.g, content::ui::kGreen.g);

    GM().TimesPlayed = s.Item1Buyables[4]->TimesPlayedToUnlock + 3;
    Select(4);  // games played, already past its threshold but not yet granted: a full bar
    EXPECT_TRUE(Shown(s.ScoreUnlockParent) && Shown(s.ProgressBarParent));
    EXPECT_FLOAT_EQ(s.ProgressBarFill->fillAmount, 1.0f);
    EXPECT_EQ(s.ProgressBarText->text, std::to_string(GM().TimesPlayed) + "/" +
                                           std::to_string(s.Item1Buyables[4]->TimesPlayedToUnlock));
    EXPECT_EQ(s.scoreText->text, "PLAY " + std::to_string(s.Item1Buyables[4]->TimesPlayedToUnlock) +
                                     " TIMES TO UNLOCK");
    EXPECT_EQ(s.UseBttnText->text, "LOCKED");

    GM().PlatformsSmashed = s.Item1Buyables[6]->SmashCountToUnlock / 2;
    Select(6);  // rings smashed: half way
    EXPECT_TRUE(Shown(s.SmashUnlockParent));
    EXPECT_FALSE(Shown(s.ScoreUnlockParent));
    EXPECT_NEAR(s.ProgressBarFill->fillAmount, 0.5f, 0.01f);

    s.ChangeSection(2);
    GM().PowerupsUsed = 0;
    Select(6);  // power-ups taken
    EXPECT_TRUE(Shown(s.PowerupsUnlockParent) && Shown(s.ProgressBarParent));
    EXPECT_FALSE(Shown(s.SmashUnlockParent));
    EXPECT_FLOAT_EQ(s.ProgressBarFill->fillAmount, 0.0f);
    s.ChangeSection(3);
    GM().FinalLevelReached = 1;
    Select(6);  // final-world reaches
    EXPECT_TRUE(Shown(s.FinalLevelUnlockParent) && Shown(s.ProgressBarParent));
    EXPECT_FALSE(Shown(s.PowerupsUnlockParent));
    EXPECT_EQ(s.ProgressBarText->text,
              "1/" + std::to_string(s.Item3Buyables[6]->FinalWorldReachesToUnlock));
}

// The panel is drawn when what it shows changes, not every frame: a text changed under it stays
// until the item, its price's reach or the player's progress on its rule moves.
TEST_F(ShopTest, ThePanelIsRedrawnOnlyWhenWhatItShowsChanges) {
    auto& s = Shop();
    GM().Coins = 0;
    s.Item1Buyables[1]->isUnlocked = false;
    Select(1);
    ASSERT_EQ(s.BuyBttnText->text, "PURCHASE SNOWY");
    s.BuyBttnText->text = "untouched";
    Frames(10);
    EXPECT_EQ(s.BuyBttnText->text, "untouched");
    GM().Coins = s.Item1Buyables[1]->cost;  // now within reach
    Frame();
    EXPECT_EQ(s.BuyBttnText->text, "PURCHASE SNOWY");
    EXPECT_TRUE(Clickable(s.BuyBttnGO));

    GM().highScore = 1;
    Select(2);  // a score rule: the bar follows the best score
    const std::string bar = s.ProgressBarText->text;
    GM().highScore = 2;
    Frame();
    EXPECT_NE(s.ProgressBarText->text, bar);
}

// The arrows beside the model page the strip an item a tap, and stop at its ends.
TEST_F(ShopTest, TheArrowsPageTheStrip) {
    auto& s = Shop();
    auto tap = [&](const char* arrow) {
        ASSERT_TRUE(E().FindObject(arrow)->GetComponent<engine::Button>()->Click()) << arrow;
        Frames(60);
    };
    Select(0);
    tap("SwipeLeft");
    EXPECT_EQ(s.thisBuyable, s.Item1Buyables[0]);
    tap("SwipeRight");
    EXPECT_EQ(s.thisBuyable, s.Item1Buyables[1]);
    EXPECT_NEAR(StripX(), -5.0f, 0.05f);
    tap("SwipeRight");
    tap("SwipeLeft");
    EXPECT_EQ(s.thisBuyable, s.Item1Buyables[1]);
    Select(7);
    tap("SwipeRight");
    EXPECT_EQ(s.thisBuyable, s.Item1Buyables[7]);
    s.ChangeSection(3);  // they page the strip in view
    Select(2);
    tap("SwipeRight");
    EXPECT_EQ(s.thisBuyable, s.Item3Buyables[3]);
}

// The padlock belongs to the item on show: a coin item after a locked one shows none.
TEST_F(ShopTest, ThePadlockGoesWithTheLockedItem) {
    auto* padlock = E().FindObject("UseButtonPadlock");
    ASSERT_NE(padlock, nullptr);
    Select(2);  // locked by a rule
    EXPECT_TRUE(padlock->activeInHierarchy());
    Select(1);  // a coin item: the buy button shows, the use button and its padlock do not
    EXPECT_FALSE(padlock->activeInHierarchy());
    Select(2);
    EXPECT_TRUE(padlock->activeInHierarchy());
}

// Too few coins: where a coin video is ready and adverts are allowed, the popup offers it, and
// taking it closes the popup and starts the video; elsewhere it offers only OK.
TEST_F(ShopTest, NotEnoughCoinsOffersACoinVideoWhereOneMayBeShown) {
    auto& s = Shop();
    GM().Coins = 0;
    Select(1);
    const struct { bool ready, allowed; } cases[] = {{true, true}, {false, true}, {true, false}};
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.ready ? "ready" : "no video") +
                     (c.allowed ? "" : ", not allowed"));
        promo::BQConsentForm::downloadedEEALocation = true;
        promo::BQConsentForm::isInEEAOrUnknown = !c.allowed;  // inside the area, no answer yet
        Mediation().SetAvailable(engine::AdFormat::Incentivized, c.ready);
        Frame();
        ASSERT_TRUE(s.BuyBttnGO->GetComponent<engine::Button>()->Click());
        Frame();
        ASSERT_TRUE(Shown(s.NotEnoughCoinsPopup));
        auto* offer = E().FindObject(content::widgets::kNotEnoughCoinsVideoButton);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->activeInHierarchy(), c.ready && c.allowed);
        if (c.ready && c.allowed) {
            const int before = Mediation().showRequests(engine::AdFormat::Incentivized);
            ASSERT_TRUE(offer->GetComponent<engine::Button>()->Click());
            EXPECT_FALSE(Shown(s.NotEnoughCoinsPopup));
            EXPECT_EQ(Mediation().showRequests(engine::AdFormat::Incentivized), before + 1);
        }
        s.NotEnoughCoinsPopup->SetActive(false);
    }
    promo::BQConsentForm::downloadedEEALocation = false;
}

TEST_F(ShopTest, BuyingKeepsTheShopOpenAndUsingWearsTheSkin) {
    auto& s = Shop();
    Select(1);
    auto item = s.Item1Buyables[1];
    GM().Coins = item->cost + 5;
    Frame();
    EXPECT_TRUE(Clickable(s.BuyBttnGO));
    s.PuchaseCharacter();
    EXPECT_TRUE(item->isUnlocked);
    EXPECT_EQ(GM().Coins, 5);
    EXPECT_EQ(s.ShopObjects[1]->GetComponent<engine::MeshRenderer>()->material(), s.UnlockedMat);
    Frame();
    EXPECT_TRUE(Shown(s.UseBttnGO));
    EXPECT_EQ(GM().currentState, game::GameState::Shopping);

    // Cost 0 is not for sale.
    auto free = s.Item1Buyables[2];
    int cost = free->cost;
    free->cost = 0;
    Select(2);
    s.PuchaseCharacter();
    EXPECT_FALSE(free->isUnlocked);
    free->cost = cost;

    s.ChangeSection(2);
    Select(0);
    s.UseBuyable();
    EXPECT_EQ(GM().currentState, game::GameState::Menu);
    EXPECT_EQ(Player().curAnimal, player::CharacterMovement::Animal::Pony);
    EXPECT_EQ(Player().PonyCurSkin, 0);
    E().FindObjectOfType<game::CameraMovement>()->OpenShop();
    Frame();
    Select(1);
    s.UseBuyable();
    EXPECT_EQ(Player().curAnimal, player::CharacterMovement::Animal::Dog);
    EXPECT_EQ(Player().DogCurSkin, 1);
    Frames(2);
    EXPECT_EQ(Player().DogIdleRend->material(), item->thisMaterial);
}

TEST_F(ShopTest, TappingTheCentredModelBuysOrUses) {
    auto& s = Shop();
    s.Item1Buyables[1]->isUnlocked = false;
    Select(1);
    GM().Coins = 10000;
    int coins = GM().Coins;
    // A tap in the middle of the screen lands on the centred model.
    E().input().FingerDown(0, {360, 640});
    Frame();
    E().input().FingerUp(0, {360, 640});
    Frames(2);
    EXPECT_TRUE(s.Item1Buyables[1]->isUnlocked);
    EXPECT_EQ(GM().Coins, coins - s.Item1Buyables[1]->cost);
    E().input().FingerDown(0, {360, 640});
    Frame();
    E().input().FingerUp(0, {360, 640});
    Frames(2);
    EXPECT_EQ(GM().currentState, game::GameState::Menu);  // owned: the tap uses it
    EXPECT_EQ(Player().DogCurSkin, 1);
}

TEST_F(ShopTest, ATapOnAModelBesideTheSelectionChangesNothing) {
    // A wide window shows the neighbours of the centred model; tapping one must neither buy the
    // selection again nor put on an item that is not owned.
    auto& s = Shop();
    E().input().SetScreenSize(2400, 1280);
    const struct {
        int selected, tapped;
        bool selectedOwned, tappedOwned;
    } cases[] = {{1, 2, true, false}, {2, 1, false, true}, {1, 0, false, true}};
    for (auto c : cases) {
        SCOPED_TRACE("selected " + std::to_string(c.selected) + " tapped " +
                     std::to_string(c.tapped));
        ASSERT_EQ(s.ShopObjects.size(), 24u);  // still open
        s.Item1Buyables[static_cast<std::size_t>(c.selected)]->isUnlocked = c.selectedOwned;
        s.Item1Buyables[static_cast<std::size_t>(c.tapped)]->isUnlocked = c.tappedOwned;
        Select(c.selected);
        GM().Coins = 100000;
        const int skin = Player().DogCurSkin;
        engine::SceneObject* model = s.ShopObjects[static_cast<std::size_t>(c.tapped)].get();
        engine::Vec3 at = engine::Camera::main()->WorldToScreenPoint(
            model->transform().position() + engine::Vec3{0, 1, 0}, 2400, 1280);
        ASSERT_TRUE(model->GetComponent<shop::ShopCharacterAssignment>()->Under({at.x, at.y}));
        E().input().FingerDown(0, {at.x, at.y});
        Frame();
        E().input().FingerUp(0, {at.x, at.y});
        Frames(2);
        EXPECT_EQ(GM().Coins, 100000);
        EXPECT_EQ(GM().currentState, game::GameState::Shopping);
        EXPECT_EQ(Player().DogCurSkin, skin);
        EXPECT_EQ(s.Item1Buyables[static_cast<std::size_t>(c.selected)]->isUnlocked,
                  c.selectedOwned);
    }
}

TEST_F(ShopTest, PurchaseAndUseAreReportedWithTheItemsOwnName) {
    auto& s = Shop();
    auto item = s.Item1Buyables[1];
    item->isUnlocked = false;
    Select(1);
    GM().Coins = item->cost;
    s.PuchaseCharacter();
    const auto bought = AnalyticsHits().back();
    EXPECT_EQ(bought.category + "/" + bought.action + "/" + bought.label,
              "Shop/Purchase/" + item->name);
    s.UseBuyable();
    const auto used = AnalyticsHits().back();
    EXPECT_EQ(used.category + "/" + used.action + "/" + used.label, "Shop/Use/" + item->name);
    EXPECT_NE(item->name, Upper(item->name));  // the panel shows capitals; the report does not
}

// What the player paid for or chose is on disk the moment it happens, as another process reads the
// store: a crash before the next pause or restart loses none of it.
TEST_F(ShopTest, APurchaseAClaimedRewardAndASkinChangeAreSavedAtOnce) {
    auto& s = Shop();
    Select(1);
    auto item = s.Item1Buyables[1];
    std::size_t index = 0;
    while (index < GM().Buyables.size() && GM().Buyables[index].thisBuyable != item) ++index;
    ASSERT_LT(index, GM().Buyables.size());
    const std::string owned = std::to_string(index) + "_Unlocked";
    const int reward = content::Tuning::Get().rewardVideoCoins;
    const struct {
        const char* name;
        std::function<void()> act;
        std::map<std::string, int> onDisk;
    } cases[] = {
        {"a purchase",
         [&] {
             item->isUnlocked = false;
             GM().Coins = item->cost + 7;
             s.PuchaseCharacter();
         },
         {{"Currency", 7}, {owned, 1}}},
        {"a claimed coin reward",
         [&] {
             GM().EnablePopup();
             E().FindObject(content::widgets::kClaimButton)
                 ->GetComponent<engine::Button>()
                 ->Click();
         },
         {{"Currency", 7 + reward}}},
        {"a skin change",
         [&] { s.UseBuyable(); },
         {{"DogCharacterSkin", 1}, {"CharacterSelection", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        auto stored = platform::SqliteKeyValueStore((dataDir_ / "prefs.db").string(),
                                                    engine::KeyValueStore::Access::ReadOnly)
                          .TakeStored();
        for (const auto& [key, value] : c.onDisk) {
            ASSERT_TRUE(stored.count(key)) << key;
            EXPECT_EQ(stored[key], engine::KeyValueStore::Value(value)) << key;
        }
    }
}

TEST_F(ShopTest, DragsWaitWhileTheNotEnoughCoinsPopupShows) {
    Shop().NotEnoughCoinsPopup->SetActive(true);
    Drag(400, 200);
    EXPECT_FLOAT_EQ(StripX(), 0.0f);
    E().input().FingerUp(0, {200, 600});
    Frame();
    Shop().NotEnoughCoinsPopup->SetActive(false);
    Drag(400, 200);
    EXPECT_NEAR(StripX(), -4.0f, 1e-4);
}

TEST_F(ShopTest, ClosingPutsTheCameraBackOnTheAxis) {
    auto* cam = engine::Camera::main();
    cam->transform()->SetPosition({3, 7, -4});
    E().FindObjectOfType<game::CameraMovement>()->CloseShop();
    EXPECT_FLOAT_EQ(cam->transform()->position().x, 0.0f);
    EXPECT_FLOAT_EQ(cam->transform()->position().z, 0.0f);
    EXPECT_FLOAT_EQ(cam->transform()->position().y, 7.0f);
}

TEST_F(ShopTest, WithSeveralUnlockFlagsTheLastInOrderDecidesThePanel) {
    auto& s = Shop();
    auto item = s.Item1Buyables[2];
    item->isUnlocked = false;
    using R = engine::Ref<engine::SceneObject> shop::ShopManager::*;
    const struct {
        bool score, final, powerups, smash, played;
        R panel;
        bool bar;
    } cases[] = {
        {true, false, false, true, false, &shop::ShopManager::SmashUnlockParent, true},
        {true, true, false, false, false, &shop::ShopManager::FinalLevelUnlockParent, true},
        {false, true, true, false, false, &shop::ShopManager::PowerupsUnlockParent, true},
        {false, false, true, true, true, &shop::ShopManager::ScoreUnlockParent, true},
        {true, false, false, false, false, &shop::ShopManager::ScoreUnlockParent, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.score ? "score " : "") + (c.final ? "final " : "") +
                     (c.powerups ? "powerups " : "") + (c.smash ? "smash " : "") +
                     (c.played ? "played" : ""));
        item->ScoreBasedUnlock = c.score;
        item->FinalWorldBasedUnlock = c.final;
        item->PowerupsUsedBasedUnlock = c.powerups;
        item->PlatformSmashingBasedUnlock = c.smash;
        item->TimesPlayedBasedUnlock = c.played;
        Select(2);
        for (R panel :
             {&shop::ShopManager::UnlockCostParent, &shop::ShopManager::ScoreUnlockParent,
              &shop::ShopManager::SmashUnlockParent, &shop::ShopManager::PowerupsUnlockParent,
              &shop::ShopManager::FinalLevelUnlockParent})
            EXPECT_EQ(Shown(s.*panel), panel == c.panel);
        EXPECT_EQ(Shown(s.ProgressBarParent), c.bar);
        EXPECT_FALSE(Shown(s.BuyBttnGO));
    }
}

TEST_F(ShopTest, FirstDeathTutorialLeadsThroughThePonyStrip) {
    E().FindObjectOfType<game::CameraMovement>()->CloseShop();
    GM().TimesPlayed = 1;
    GM().shopTutorial = true;
    Frames(2);
    EXPECT_FALSE(GM().PlayGameBttn->interactable);
    EXPECT_TRUE(GM().ShopTutorialHand->activeSelf());
    E().FindObjectOfType<game::CameraMovement>()->OpenShop();
    Frames(2);
    EXPECT_FALSE(GM().ShopTutorialHand->activeSelf());
    EXPECT_TRUE(GM().ShopTutorialPonyHand->activeSelf());
    EXPECT_FALSE(GM().ShopBackBttn->interactable);
    auto* tab = E().FindObject("TabPONY")->GetComponent<engine::Button>();
    ASSERT_TRUE(tab->Click());
    EXPECT_FALSE(GM().shopTutorial);
    EXPECT_TRUE(GM().ShopTutorialBuyHand->activeSelf());
    EXPECT_EQ(Shop().curSection, shop::ShopManager::Section::Section2);
    Frames(2);
    EXPECT_FALSE(GM().ShopBackBttn->interactable);  // locked until the menu
    // The chosen tab stands out from the other two.
    auto face = [&](const char* n) {
        return E().FindObject(n)->GetComponent<engine::Button>()->color;
    };
    auto same = [](engine::Color a, engine::Color b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    };
    EXPECT_TRUE(same(face("TabDOG"), face("TabCAT")));
    EXPECT_FALSE(same(face("TabPONY"), face("TabDOG")));
    Shop().UseBuyable();
    Frames(2);
    EXPECT_TRUE(GM().PlayGameBttn->interactable);
    EXPECT_TRUE(GM().ShopBackBttn->interactable);
}

}  // namespace
}  // namespace game_test
