/*
 * Tests which house advert a slot hands out, how a display shows it, and how the feed reaches the
 * manager. Most tests put adverts straight into the manager's list, pin the rotation and then
 * enable a display, while the last two serve a feed and let a component fetch it. The rotation
 * position and its "start drawn" flag are static and kept per advert type, so slots and displays
 * of one type move each other on. Adverts must be added before their slot is first queried,
 * because the slot's list is built then and cached.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "content/ui/WidgetNames.h"
#include "engine/AppFacts.h"
#include "engine/Button.h"
#include "engine/RawImage.h"
#include "engine/SceneObject.h"
#include "engine/VideoPlayer.h"
#include "game/HouseAdFixture.h"
#include "promo/BQAdRenderer.h"
#include "promo/BQHouseAdSlot.h"
#include "promo/Test.h"
#include "support/TestMp4.h"

namespace game_test {
namespace {

using promo::AdvertType;
using promo::BQHouseAdSlot;

// Each helper replaces one step the running game would do: Add the parsed feed, StartAt the random
// first draw, Display the scene's advert object.
class HouseAdSlotTest : public HouseAdFixture {
  protected:
    // Adverts straight into the manager's list, as a parsed feed leaves them.
    promo::BQHouseAdPtr Add(const std::string& slot,
                            const std::string& adurl = "com.example.other") {
        auto a = std::make_shared<promo::BQHouseAd>();
        a->slotId = slot;
        a->adURL = adurl;
        // A ready picture lets a display show the advert at once; tests of late arrival or video
        // set it back to null.
        a->image = engine::PictureAsset::Of(std::make_shared<engine::Picture>());
        // The list is an optional that holds no value until a feed or cache has been read, so the
        // first Add has to create it.
        if (!Manager().m_AdvertList) Manager().m_AdvertList.emplace();
        Manager().m_AdvertList->push_back(a);
        return a;
    }
    // Makes the next query of type t take position p. Marking the start as drawn is what keeps p,
    // as the query would otherwise replace it with a random start.
    void StartAt(AdvertType t, int p) {
        BQHouseAdSlot::currentAdIndex[static_cast<std::size_t>(t)] = p;
        BQHouseAdSlot::isFirstAdSet[static_cast<std::size_t>(t)] = true;
    }
    promo::BQAdRenderer* Display(const std::string& slot, AdvertType t, bool active = true) {
        auto* o = engine::SceneObject::Create("Display");
        // Enabling a display is what picks its advert, so the object stays off until slotName and
        // advertType are set.
        o->SetActive(false);
        o->AddComponent<engine::RawImage>();
        o->AddComponent<engine::VideoPlayer>();
        o->AddComponent<engine::Button>();
        auto* d = o->AddComponent<promo::BQAdRenderer>();
        d->slotName = slot;
        d->advertType = t;
        if (active) o->SetActive(true);
        return d;
    }
};

TEST_F(HouseAdSlotTest, ASlotListsItsAdvertsLastFirstAndRotatesFromItsStart) {
    auto a = Add("menu"), b = Add("menu"), c = Add("menu");
    auto slot = Manager().GetAdsWithSlotID("menu");
    EXPECT_EQ(slot->m_AdList, (std::vector<promo::BQHouseAdPtr>{c, b, a}));
    EXPECT_EQ(Manager().GetAdsWithSlotID("menu"), slot);  // cached until the next fetch ends
    StartAt(AdvertType::Small, 1);
    std::vector<promo::BQHouseAdPtr> shown;
    // The positions used are 1, 2, 0, 1: after a at position 2 the next one is past the end of the
    // three and wraps to c.
    for (int i = 0; i < 4; ++i) shown.push_back(Manager().GetAdFromSlot("menu", AdvertType::Small));
    EXPECT_EQ(shown, (std::vector<promo::BQHouseAdPtr>{b, a, c, b}));
}

TEST_F(HouseAdSlotTest, SlotsOfOneTypeShareOnePositionAndTypesDrawTheirStartOnce) {
    auto m1 = Add("menu"), m2 = Add("menu"), m3 = Add("menu");
    auto s1 = Add("shop"), s2 = Add("shop");
    StartAt(AdvertType::Small, 2);
    EXPECT_EQ(Manager().GetAdFromSlot("menu", AdvertType::Small), m1);  // position 2 of c,b,a
    EXPECT_EQ(Manager().GetAdFromSlot("shop", AdvertType::Small),
              s2);  // position 3 is past it: start again
    // The shop's restart at 0 moved the shared position to 1, which is m2 in the menu's list of
    // m3, m2, m1.
    EXPECT_EQ(Manager().GetAdFromSlot("menu", AdvertType::Small), m2);

    // The first query of a type draws its start, even on an empty slot, and never again.
    EXPECT_FALSE(BQHouseAdSlot::isFirstAdSet[1]);
    EXPECT_EQ(Manager().GetAdFromSlot("nothing", AdvertType::FullScreen), nullptr);
    EXPECT_TRUE(Logged("BQHouseAdSlot: Advert list was empty"));
    EXPECT_TRUE(BQHouseAdSlot::isFirstAdSet[1]);
    // An empty slot serves nothing, so the position does not advance.
    EXPECT_EQ(BQHouseAdSlot::currentAdIndex[1], 0);
    Manager().GetAdFromSlot("menu", AdvertType::FullScreen);
    EXPECT_EQ(BQHouseAdSlot::currentAdIndex[1], 1);  // no second draw

    // The start is drawn over the whole list: in fresh runs every advert comes first sometimes.
    std::set<promo::BQHouseAdPtr> firsts;
    // With an even draw over three adverts, one given advert stays away from first place in all 60
    // runs with a chance of (2/3)^60, about 3 in 10^11.
    for (int run = 0; run < 60; ++run) {
        BQHouseAdSlot::ResetRotation();
        firsts.insert(Manager().GetAdFromSlot("menu", AdvertType::Small));
    }
    EXPECT_EQ(firsts, (std::set<promo::BQHouseAdPtr>{m1, m2, m3}));
    (void)s1;
}

TEST_F(HouseAdSlotTest, FallbackAdvertsStayOutOfOrdinarySlotsAndSlotIdsMatchBySubstring) {
    // The fallback mark is recognised in any letter case, which keeps both fb and upper out of
    // "menu". The id match itself heeds case, so "menuFallBack" finds fb but not upper.
    auto plain = Add("menu"), fb = Add("menuFallBack"), upper = Add("menuFALLBACK"),
         both = Add("menu,shop");
    auto def = Add("menu");
    // Set before the first query, since the slot sorts its adverts when it is built: a default
    // goes to DefaultAdvert and not into the list.
    def->defaultAd = true;
    auto menu = Manager().GetAdsWithSlotID("menu");
    EXPECT_EQ(menu->m_AdList, (std::vector<promo::BQHouseAdPtr>{both, plain}));
    EXPECT_EQ(menu->DefaultAdvert, def);
    EXPECT_EQ(Manager().GetAdsWithSlotID("menuFallBack")->m_AdList,
              (std::vector<promo::BQHouseAdPtr>{fb}));
    EXPECT_EQ(Manager().GetAdsWithSlotID("shop")->m_AdList,
              (std::vector<promo::BQHouseAdPtr>{both}));
    (void)upper;
}

TEST_F(HouseAdSlotTest, ADisplayFallsBackWhenItsSlotIsEmptyOrPromotesThisApp) {
    auto own = Add("menu", "com.skypaw.bounce");
    // A display looks for its fallback under its own slot name with "FallBack" added.
    auto fb = Add("menuFallBack");
    StartAt(AdvertType::Small, 0);
    auto* d = Display("menu", AdvertType::Small);
    EXPECT_EQ(d->advert, fb);
    EXPECT_EQ(d->GetComponent<engine::RawImage>()->picture, fb->image);

    // No advert matches "other" or "otherFallBack". The display above found adverts in both its
    // slots, so the two log lines counted below come from this one.
    auto* empty = Display("other", AdvertType::Small);
    EXPECT_EQ(empty->advert, nullptr);
    EXPECT_EQ(CountLogged("BQHouseAdSlot: Advert list was empty"), 2);  // the slot and its fallback
    (void)own;
}

TEST_F(HouseAdSlotTest, AnInactiveDisplayShowsNothingAndLeavesTheRotationAlone) {
    Add("menu");
    StartAt(AdvertType::Small, 0);
    // The slot does hold an advert, so the null below comes from the type and not from an empty
    // list.
    auto* d = Display("menu", AdvertType::Inactive);
    EXPECT_EQ(d->advert, nullptr);
    EXPECT_EQ(BQHouseAdSlot::currentAdIndex[0], 0);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(HouseAdSlotTest, EveryEnablingShowsTheNextAdvertAndAClickOpensItsStorePage) {
    auto a = Add("menu", "com.example.a"), b = Add("menu", "com.example.b");
    StartAt(AdvertType::Small, 0);
    auto* d = Display("menu", AdvertType::Small);
    EXPECT_EQ(d->advert, b);
    d->gameObject()->SetActive(false);
    d->gameObject()->SetActive(true);
    EXPECT_EQ(d->advert, a);
    d->Click();
    ASSERT_FALSE(OS().openedLinks().empty());
    EXPECT_EQ(OS().openedLinks().back(), "market://details?id=com.example.a");
    // An offline click must neither open a link nor log, so both counts stay at the one online
    // click.
    OS().SetReachability(engine::NetworkReachability::NotReachable);
    d->Click();
    EXPECT_EQ(OS().openedLinks().size(), 1u);
    EXPECT_EQ(CountLogged("Advert clicked"), 1);
}

TEST_F(HouseAdSlotTest, AVideoAdvertPlaysItsCachedFileInALoop) {
    auto v = Add("video");
    v->image = nullptr;
    // The query string after ".mp4" must not keep the advert from reaching the video player.
    v->imageURL = "http://host/clip.mp4?v=1";
    StartAt(AdvertType::FullScreen, 0);
    auto* notYet = Display("video", AdvertType::FullScreen);
    EXPECT_EQ(notYet->advert, v);
    EXPECT_FALSE(notYet->GetComponent<engine::VideoPlayer>()->isPlaying());  // no file yet

    v->videoClipPath = HouseAds() + "video.mp4";
    std::filesystem::create_directories(HouseAds());
    // These bytes are no real clip: the display goes by the path and videoReady, and leaves
    // checking the file to the manager.
    std::ofstream(v->videoClipPath) << "bytes";
    v->videoReady = true;  // the manager found it playable
    // The slot has a single advert, so the rotation wraps and this second display gets v again.
    auto* d = Display("video", AdvertType::FullScreen);
    auto* player = d->GetComponent<engine::VideoPlayer>();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->isLooping);
    EXPECT_EQ(player->url, v->videoClipPath);
}

TEST_F(HouseAdSlotTest, ADisplayShowsItsAdvertTheFrameItsPictureOrVideoArrives) {
    for (bool video : {false, true}) {
        SCOPED_TRACE(video ? "video" : "picture");
        auto other = Add("menu", "com.example.other");
        // Added last, so it is at position 0. The other advert is there to show up if a late
        // arrival wrongly moved the rotation on.
        auto a = Add("menu", "com.example.a");
        a->image = nullptr;
        if (video) a->imageURL = "http://host/clip.mp4";
        StartAt(AdvertType::Small, 0);
        auto* d = Display("menu", AdvertType::Small);
        ASSERT_EQ(d->advert, a);
        auto* raw = d->GetComponent<engine::RawImage>();
        auto* player = d->GetComponent<engine::VideoPlayer>();
        Frames(3);
        EXPECT_EQ(raw->picture, nullptr);
        EXPECT_FALSE(player->isPlaying());

        // The scan's download lands while the display is on.
        if (video) {
            a->videoClipPath = HouseAds() + "clip.mp4";
            Frame();
            EXPECT_FALSE(player->isPlaying());  // named, but not written and checked yet
            std::filesystem::create_directories(HouseAds());
            std::ofstream(a->videoClipPath) << "bytes";
            a->videoReady = true;
        } else {
            a->image = engine::PictureAsset::Of(std::make_shared<engine::Picture>());
        }
        Frame();
        if (video)
            EXPECT_TRUE(player->isPlaying());
        else
            EXPECT_EQ(raw->picture, a->image);
        EXPECT_EQ(d->advert, a);  // the same advert, the rotation untouched
        // Enabling the display took position 0 and left 1; filling in the late picture or video
        // takes no further advert.
        EXPECT_EQ(BQHouseAdSlot::currentAdIndex[0], 1);
        auto settings = [&] {
            return std::count_if(log_.begin(), log_.end(), [](const Line& l) {
                return l.text.rfind("Setting image", 0) == 0;
            });
        };
        // Counted after the advert has appeared, so any line added by the next three frames means
        // it was set again.
        const auto lines = settings();
        Frames(3);
        EXPECT_EQ(settings(), lines);  // shown once, not set again every frame
        engine::SceneObject::Destroy(d->gameObject());
        // Lets the pending destroy go through before the second pass builds its own display.
        Frame();
        Manager().m_AdvertList->clear();
        // The cached slot would otherwise still hand out the first pass's adverts.
        Manager().m_AdSlots->clear();
        (void)other;
    }
}

TEST_F(HouseAdSlotTest, TheTestComponentStartsTheFeedAndShowsItsObjectOnceTheFirstAdvertHasAVideo) {
    Serve("/ads/true", {200, Feed({Ad("video", 1, Url("/v.mp4"))}), "text/xml", {}});
    Serve("/v.mp4", {200, testing_support::TestMp4(), "video/mp4", {}});
    auto* shown = engine::SceneObject::Create(content::widgets::kVideoAdvert);
    shown->SetActive(false);
    auto* t = engine::SceneObject::Create("Test")->AddComponent<promo::Test>();
    t->advert = shown;
    Frame();
    EXPECT_TRUE(Manager().m_IsDownloadingNewXML);
    ASSERT_TRUE(RunUntil([&] { return shown->activeSelf(); }));
    // A separate wait, as the object being shown does not imply that the clip is on disk. The file
    // is named after the slot, "video", and not after the address's "v.mp4".
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(HouseAds() + "video.mp4"); }));
    EXPECT_TRUE(Manager().downloaded);
}

// Offline the cached adverts are read at the start all the same; only the fetch waits until the
// device is online.
TEST_F(HouseAdSlotTest, OfflineTheTestComponentReadsTheCacheAndFetchesOnceOnline) {
    Serve("/ads/true", {200, Feed({Ad("fetched", 1, Url("/p.png"))}), "text/xml", {}});
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "a cached feed" : "no cache");
        // Each pass needs a manager without a list and a folder without the files of the pass
        // before.
        RestartEngine();
        std::filesystem::remove_all(HouseAds());
        if (cached) {
            std::filesystem::create_directories(HouseAds());
            std::ofstream(HouseAds() + "advertCache.xml") << Feed({Ad("cached", 1, Url("/p.png"))});
        }
        OS().SetReachability(engine::NetworkReachability::NotReachable);
        // Requests and log lines add up over both passes, so the checks compare against these
        // starting counts.
        const int asked = Requests("/ads/true");
        const int notFound = CountLogged("BQHouseAdManager: XML Cache Not Found");
        engine::SceneObject::Create("Test")->AddComponent<promo::Test>();
        Frame();
        EXPECT_EQ(CountLogged("BQHouseAdManager: XML Cache Not Found") - notFound, cached ? 0 : 1);
        EXPECT_EQ(Manager().m_AdvertList.has_value(), cached);
        // The condition is never true, so this runs to its limit and gives a fetch every chance to
        // happen while offline.
        RunUntil([] { return false; }, 5);
        EXPECT_EQ(Requests("/ads/true"), asked);
        OS().SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        ASSERT_TRUE(
            RunUntil([&] { return Manager().downloaded && !Manager().m_IsDownloadingNewXML; }));
        ASSERT_TRUE(Manager().m_AdvertList && !Manager().m_AdvertList->empty());
        // The slot id tells the sources apart: "cached" would mean the list still came from the
        // file on disk.
        EXPECT_EQ(Manager().m_AdvertList->back()->slotId, "fetched");
    }
}

}  // namespace
}  // namespace game_test
