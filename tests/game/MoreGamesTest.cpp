#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/AppFacts.h"
#include "engine/Button.h"
#include "engine/FalseWarnings.h"
#include "engine/PictureMemory.h"
#include "engine/PreferenceStore.h"
#include "engine/RawImage.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "game/HouseAdFixture.h"
#include "promo/HouseAdLimits.h"
#include "promo/JsonHelper.h"
#include "promo/MoreGamesStore.h"
#include "promo/RMHouseAd.h"
#include "promo/RedMapleMoreGamesManager.h"
#include "promo/RedMapleMoreGamesRenderer.h"
#include "services/PluginInterface.h"

namespace game_test {
namespace {

using promo::RedMapleMoreGamesManager;

class MoreGamesTest : public HouseAdFixture {
  protected:
    // Both strings are pasted in unescaped, so neither may hold a quote or a backslash. The cache
    // test searches for the exact text "updatetime":3, so a change of number or spacing here has
    // to be made there too.
    static std::string Entry(const std::string& adurl, const std::string& img) {
        return R"({"hd":true,"active":true,"updatetime":3,"x":1.5,"slotid":"more","adurl":")" +
               adurl + R"(","imgurl":")" + img + R"(","extra":[1,2]})";
    }
    // A picture's path comes from the entry's place in the feed, not from its place in the grid.
    // With this app second of five, the last entry still asks for /tile4.png although its tile is
    // the fourth.
    std::string FeedOf(const std::vector<std::string>& adurls) {
        std::string s = R"({"slots":[)";
        SKYPAW_FALSE_RESTRICT_WARNING_OFF
        for (std::size_t i = 0; i < adurls.size(); ++i)
            s += (i ? "," : "") + Entry(adurls[i], Url("/tile" + std::to_string(i) + ".png"));
        SKYPAW_FALSE_RESTRICT_WARNING_ON
        return s + "]}";
    }
    // Covers /tile0.png up to n - 1, so n should match the number of entries in the feed for every
    // picture to arrive.
    void ServeTiles(int n) {
        for (int i = 0; i < n; ++i) ServeText("/tile" + std::to_string(i) + ".png", Png(30, 30));
    }
    // A tile: a raw image with the renderer, a button, and a hidden first child.
    static engine::Template Tile() {
        return engine::Template("Tile", [](engine::Transform* parent) {
            auto* o = engine::SceneObject::Create("Tile", parent);
            o->AddComponent<engine::Button>();
            o->AddComponent<engine::RawImage>();
            o->AddComponent<promo::RedMapleMoreGamesRenderer>();
            // Hidden on purpose: a badge found active later can only have been switched on by the
            // panel.
            engine::SceneObject::Create("Badge", o)->SetActive(false);
            return o;
        });
    }
    RedMapleMoreGamesManager* Panel(bool limited, int amount, bool withTile = true) {
        auto* obj = engine::SceneObject::Create("MoreGames");
        // The object stays inactive until every field is set, so the manager never runs with a
        // half-filled panel.
        obj->SetActive(false);
        auto* m = obj->AddComponent<RedMapleMoreGamesManager>();
        m->adParent = engine::SceneObject::Create("Grid", obj);
        if (withTile) m->houseAdPrefab = Tile();
        m->showLimited = limited;
        m->AmountToShow = amount;
        // Only the limited mode gets the closing tile and the featured object; in the full mode
        // both fields stay unset.
        if (limited) {
            m->MoreGamesAd = engine::Template("More", [](engine::Transform* parent) {
                auto* o = engine::SceneObject::Create("MoreGamesTile", parent);
                o->AddComponent<engine::Button>();
                return o;
            });
            m->houseAd = engine::SceneObject::Create("Featured", obj);
            // Starts hidden like the badge, so the limited test can tell that the panel switched
            // it on.
            engine::SceneObject::Create("Glow", m->houseAd.get())->SetActive(false);
        }
        obj->SetActive(true);
        return m;
    }
    // A snapshot of the grid in child order, holding plain pointers. It is empty until the feed
    // has arrived, so take it after the wait or again inside it.
    std::vector<engine::SceneObject*> Tiles(RedMapleMoreGamesManager* m) {
        std::vector<engine::SceneObject*> out;
        for (auto* t : m->adParent->transform().children()) out.push_back(t->gameObject());
        return out;
    }
};

// The second of the five entries is this app's own package, which leaves four tiles. They close up
// without a gap where it was.
TEST_F(MoreGamesTest, TilesLeaveOutThisAppAndFillTwoColumns) {
    Serve("/ad/68.json", {200,
                          FeedOf({"com.a", "com.skypaw.bounce", "com.b", "com.c", "com.d"}),
                          "application/json",
                          {}});
    ServeTiles(5);
    auto* m = Panel(false, 0);
    ASSERT_TRUE(RunUntil([&] { return m->gotAds; }));
    auto tiles = Tiles(m);
    ASSERT_EQ(tiles.size(), 4u);
    // Filled row by row: tile i stands in column i % 2 and row i / 2, with rows 6 units apart.
    // Tile 3 is thus at 3.1 and 84 - 6 = 78.
    const engine::Vec3 where[] = {{-3.1f, 84, 0}, {3.1f, 84, 0}, {-3.1f, 78, 0}, {3.1f, 78, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        auto p = tiles[i]->transform().localPosition();
        EXPECT_FLOAT_EQ(p.x, where[i].x);
        EXPECT_FLOAT_EQ(p.y, where[i].y);
    }
    // The first tile has its badge shown and the one after it does not.
    EXPECT_TRUE(tiles[0]->transform().children().front()->gameObject()->activeSelf());
    EXPECT_FALSE(tiles[1]->transform().children().front()->gameObject()->activeSelf());
    ASSERT_EQ(m->adverts.size(), 4u);
    // Adverts are numbered like the tiles, after this app was dropped, so index 1 is the third
    // entry of the feed.
    EXPECT_EQ(m->adverts[1]->adURL, "com.b");
    EXPECT_TRUE(m->adverts[0]->HD);
    EXPECT_EQ(m->adverts[0]->updateTime, 3);
    // Each picture is asked for twice, while the tiles are built and by the next pass; the
    // second ask waits for the first download instead of starting its own.
    ASSERT_TRUE(RunUntil([&] { return m->gotImages && m->adverts[3]->image; }));
    // One more second gives a stray second request the time to show up in the count below.
    RunSeconds(1);
    EXPECT_EQ(Requests("/tile4.png"), 1);
    auto* tile = tiles[0]->GetComponent<promo::RedMapleMoreGamesRenderer>();
    // The advert holding its image and the tile showing a texture are two separate conditions, so
    // the texture has a wait of its own.
    ASSERT_TRUE(
        RunUntil([&] { return tiles[0]->GetComponent<engine::RawImage>()->texture != nullptr; }));
    EXPECT_EQ(tile->slotName, "more");
    // The third tile is the feed's fourth entry, com.c; its adurl becomes the id in the store
    // link.
    tiles[2]->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(Logged("MORE GAMES CLICKED"));
    EXPECT_EQ(OS().openedLinks().back(), "market://details?id=com.c");
}

TEST_F(MoreGamesTest, ATileKeepsItsPictureAtTheTileSizeAndOnlyOnceItIsShown) {
    Serve("/ad/68.json", {200, FeedOf({"com.a", "com.b"}), "application/json", {}});
    for (int i = 0; i < 2; ++i) ServeText("/tile" + std::to_string(i) + ".png", Png(512, 512));
    auto* m = Panel(false, 0);
    auto tiles = Tiles(m);
    // The grid is read again on each pass, since the list taken right after building the panel may
    // still be empty.
    ASSERT_TRUE(RunUntil(
        [&] {
            tiles = Tiles(m);
            return tiles.size() == 2 && tiles[1]->GetComponent<engine::RawImage>()->texture;
        },
        60));
    auto* raw = tiles[1]->GetComponent<engine::RawImage>();
    // The advert keeps the picture as downloaded; only the texture made for the tile is scaled
    // down.
    EXPECT_EQ(m->adverts[1]->image->width(), 512);
    // The tile is 100 units a side on a screen of the reference size.
    EXPECT_EQ(raw->texture->width, 100);
    EXPECT_EQ(raw->texture->height, 100);
    // A hidden tile asks for nothing: the memory lets the first one's picture go, and keeps the
    // one still on screen even over its budget.
    tiles[0]->SetActive(false);
    // With no budget at all, only a picture in use can remain. One tile of 100 by 100 pixels at
    // four bytes each makes 40,000 bytes, so a second one still held would double the figure.
    E().pictures().SetBudget(0);
    Frames(3);
    EXPECT_EQ(E().pictures().held(), 100u * 100u * 4u);
    // The texture on screen is the very one the memory holds, not a copy that its count would
    // miss.
    EXPECT_EQ(raw->picture->pixels(), raw->texture);
}

// With AmountToShow at 2, three tiles come ahead of the closing one, which makes four children
// with MoreGamesTile at index 3. The feed has five entries, so it is the limit that ends the list,
// not a lack of adverts.
TEST_F(MoreGamesTest, TheLimitedModeShowsUpToAmountToShowAndAMoreGamesTile) {
    Serve("/ad/68.json",
          {200, FeedOf({"com.a", "com.b", "com.c", "com.d", "com.e"}), "application/json", {}});
    ServeTiles(5);
    auto* m = Panel(true, 2);
    ASSERT_TRUE(RunUntil([&] { return m->gotAds; }));
    auto tiles = Tiles(m);
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[3]->name(), "MoreGamesTile");
    EXPECT_TRUE(m->houseAd->transform().children().front()->gameObject()->activeSelf());
    tiles[3]->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(Logged("OpeningMoreGames"));
}

TEST_F(MoreGamesTest, WithoutATileTemplateNoTileIsBuiltYetThePicturesAreAsked) {
    Serve("/ad/68.json", {200, FeedOf({"com.a", "com.b"}), "application/json", {}});
    ServeTiles(2);
    auto* m = Panel(false, 0, false);
    // The feed's arrival alone is not enough: the picture requests reach the host afterwards, so
    // the wait includes the last of them.
    ASSERT_TRUE(RunUntil([&] { return m->gotAds && Requests("/tile1.png") >= 1; }));
    EXPECT_TRUE(m->adverts.empty());
    EXPECT_TRUE(Tiles(m).empty());
}

TEST_F(MoreGamesTest, AStalledRequestIsAbortedAfterItsTimeAndAskedAgain) {
    // Declared first so that it outlives all the waits below. The host is changed before the
    // engine restarts, and the panel is built only after both.
    testsupport::SilentServer silent;
    advertHost_ = silent.url("");
    RestartEngine();
    services::PluginInterface::ForgetKeys();
    auto* m = Panel(false, 0);
    // Eleven checks half a second apart: cancelled after five seconds, whatever the frame rate.
    RunSeconds(4.9, 1.0 / 10);
    EXPECT_FALSE(LoggedContaining("JSON canceled"));
    RunSeconds(0.3, 1.0 / 10);
    EXPECT_TRUE(LoggedContaining("JSON canceled"));
    EXPECT_TRUE(Logged("JSON: downloadAttempts = 11"));
    // Asked again after the pause a failure brings (two seconds after the first); the second
    // cancel is not logged again.
    RunSeconds(1.5, 1.0 / 120);
    EXPECT_EQ(CountLogged("JSON = SETTING UP: True"), 1);
    RunSeconds(6.5, 1.0 / 120);
    EXPECT_EQ(CountLogged("JSON: downloadAttempts = 11"), 2);
    // The attempts line appears for both cancels while the cancel line appears once, so the two
    // counts differ on purpose.
    EXPECT_EQ(std::count_if(
                  log_.begin(), log_.end(),
                  [](const Line& l) { return l.text.find("JSON canceled") != std::string::npos; }),
              1);
    EXPECT_FALSE(m->gotAds);
}

TEST_F(MoreGamesTest, ABrokenFeedIsAskedWithGrowingPausesAndLogsItsFirstFailureAndItsRecovery) {
    Serve("/ad/68.json", {200, "{\"slots\":", "application/json", {}});
    auto* m = Panel(false, 0);
    // Pauses of 2, 4 and 8 s: the fourth request comes 14 s after the first.
    const double start = E().time();
    ASSERT_TRUE(RunUntil([&] { return Requests("/ad/68.json") >= 4; }, 30));
    EXPECT_GE(E().time() - start, 13.5);
    EXPECT_EQ(ErrorLines().size(), 1u);
    EXPECT_FALSE(m->gotAds);

    Serve("/ad/68.json", {200, FeedOf({"com.a"}), "application/json", {}});
    ServeTiles(1);
    ASSERT_TRUE(RunUntil([&] { return m->gotAds; }, 40));
    EXPECT_EQ(ErrorLines().size(), 1u);
    EXPECT_TRUE(LoggedContaining("the more-games feed is used again after 4 failed fetches"));
    // The good feed starts the count again: a later failure waits the first pause, not the fifth.
    EXPECT_EQ(promo::MoreGamesStore::Get().failures(), 0);
    EXPECT_TRUE(promo::MoreGamesStore::Get().MayAsk());
}

TEST_F(MoreGamesTest, UnusableRepliesAreRefusedAndAskedAgain) {
    // In the first body the bare 7 is skipped while the objects on both sides of it are kept,
    // giving two entries. The other bodies lack a readable slots array and give no list at all,
    // which differs from an empty list.
    struct Case {
        const char* body;
        std::size_t entries;  // 0: refused
    } cases[] = {
        {R"({"slots":[{"adurl":"com.a"},7,{"hd":"yes","updatetime":99999999999,"x":"1"}]})", 2},
        {"not json", 0},
        {R"({"other":[]})", 0},
        {R"([1,2])", 0},
        {R"({"slots":{}})", 0},
    };
    for (auto& c : cases) {
        auto list = promo::JsonHelper::FromJson<promo::RMHouseAd>(c.body);
        EXPECT_EQ(list.has_value(), c.entries > 0) << c.body;
        if (list) {
            EXPECT_EQ(list->size(), c.entries) << c.body;
        }
    }
    auto odd = promo::JsonHelper::FromJson<promo::RMHouseAd>(cases[0].body);
    EXPECT_FALSE((*odd)[1].hd);  // a value of the wrong kind leaves the field alone
    // 99999999999 is beyond the 32-bit limit of 2147483647; the field keeps 0 instead of taking a
    // cut-off number.
    EXPECT_EQ((*odd)[1].updatetime, 0);
    // Deep nesting has to end in a refusal and not in a parser that recurses until the stack runs
    // out.
    EXPECT_FALSE(
        promo::JsonHelper::FromJson<promo::RMHouseAd>(std::string(100000, '[')).has_value());

    // The same refusal through the whole panel: a second request proves that the first reply was
    // turned down.
    Serve("/ad/68.json", {200, "{\"slots\":", "application/json", {}});
    auto* m = Panel(false, 0);
    ASSERT_TRUE(RunUntil([&] { return Requests("/ad/68.json") >= 2; }));
    EXPECT_FALSE(m->gotAds);
    EXPECT_FALSE(ErrorLines().empty());
}

TEST_F(MoreGamesTest, TooManyEntriesAreCutToTheTileCap) {
    std::vector<std::string> urls(promo::HouseAdLimits::kMaxTiles + 10, "com.a");
    Serve("/ad/68.json", {200, FeedOf(urls), "application/json", {}});
    auto* m = Panel(false, 0);
    ASSERT_TRUE(RunUntil([&] { return m->gotAds; }));
    EXPECT_EQ(m->adverts.size(), promo::HouseAdLimits::kMaxTiles);

    // The next start reads the feed from the disk, where it is kept as it came: cut the same.
    engine::SceneObject::Destroy(m->gameObject());
    RestartEngine();
    const int asked = Requests("/ad/68.json");
    m = Panel(false, 0);
    ASSERT_TRUE(RunUntil([&] { return m->gotAds; }));
    EXPECT_EQ(Requests("/ad/68.json"), asked);
    EXPECT_EQ(m->adverts.size(), promo::HouseAdLimits::kMaxTiles);

    // A feed just past its byte cap is refused whole.
    engine::SceneObject::Destroy(m->gameObject());
    RestartEngine();
    std::filesystem::remove_all(dataDir_ / "MoreGames");
    E().prefs().DeleteKey(promo::MoreGamesStore::kTimeKey);
    std::string big = FeedOf({"com.a"});
    big.insert(big.size() - 1, std::string(promo::HouseAdLimits::kMaxJsonBytes, ' '));
    Serve("/ad/68.json", {200, big, "application/json", {}});
    m = Panel(false, 0);
    ASSERT_TRUE(RunUntil([&] { return LoggedContaining("JSON ERROR"); }));
    EXPECT_FALSE(m->gotAds);
}

TEST_F(MoreGamesTest, TheFeedAndPicturesAreKeptAcrossScenesAndStartsUntilTheFeedIsStale) {
    Serve("/ad/68.json", {200, FeedOf({"com.a", "com.b"}), "application/json", {}});
    ServeTiles(2);
    auto shown = [&](RedMapleMoreGamesManager* m) {
        return m->gotAds && m->adverts.size() == 2 && m->adverts[0]->image && m->adverts[1]->image;
    };
    // Whole seconds, as the stored time keeps them, so that the hour's boundary is exact.
    OS().SetNow(std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + std::chrono::hours{9});
    const struct {
        const char* name;
        bool restart;            // a new start of the game: only the disk holds what was fetched
        int minutesLater;        // on the clock of the device, since the step before
        int feedAsks, tileAsks;  // requests of the feed and of one tile so far
        int stamp;               // the feed's updatetime for every entry
    } steps[] = {
        {"first panel", false, 0, 1, 1, 3},
        {"the next scene", false, 0, 1, 1, 3},
        {"the next start", true, 0, 1, 1, 3},
        {"59 minutes later", false, 59, 1, 1, 3},
        {"an hour later, to the second", false, 1, 2, 1, 3},
        {"a new version of the pictures", false, 61, 3, 2, 4},
        // A stored time ahead of the clock (the clock was put back) proves nothing.
        {"the clock put back two hours", false, -120, 4, 2, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.stamp != 3) {
            std::string feed = FeedOf({"com.a", "com.b"});
            for (auto at = feed.find("\"updatetime\":3"); at != std::string::npos;
                 at = feed.find("\"updatetime\":3", at))
                feed.replace(at, 14, "\"updatetime\":" + std::to_string(step.stamp));
            Serve("/ad/68.json", {200, feed, "application/json", {}});
        }
        if (step.restart) RestartEngine();
        OS().Advance(std::chrono::minutes(step.minutesLater));
        auto* m = Panel(false, 0);
        ASSERT_TRUE(RunUntil([&] { return shown(m); }));
        RunSeconds(1);
        EXPECT_EQ(Requests("/ad/68.json"), step.feedAsks);
        EXPECT_EQ(Requests("/tile0.png"), step.tileAsks);
        EXPECT_EQ(m->adverts[0]->updateTime, step.stamp);
        engine::SceneObject::Destroy(m->gameObject());
        Frame();
    }
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(MoreGamesTest, ABrokenFeedIsAskedAgainAfterGrowingPausesAndAnOldOneServesMeanwhile) {
    Serve("/ad/68.json", {503, "down", "text/plain", {}});
    auto* m = Panel(false, 0);
    // Pauses of 2, 4, 8 and 16 seconds after the failures: five asks in half a minute.
    for (int i = 0; i < 300; ++i) {
        RunSeconds(0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(Requests("/ad/68.json"), 3);
    EXPECT_LE(Requests("/ad/68.json"), 6);
    EXPECT_FALSE(m->gotAds);

    // A feed kept from an earlier start serves at once while the host is failing.
    engine::SceneObject::Destroy(m->gameObject());
    Serve("/ad/68.json", {200, FeedOf({"com.a"}), "application/json", {}});
    ServeTiles(1);
    m = Panel(false, 0);
    ASSERT_TRUE(RunUntil([&] { return m->gotAds && m->adverts.size() == 1; }));
    RestartEngine();
    // Two hours make the stored feed stale, so the panel has to ask the host before it falls back
    // on it.
    OS().Advance(std::chrono::hours(2));
    Serve("/ad/68.json", {503, "down", "text/plain", {}});
    // The count includes every earlier request, so the check is made against this starting point.
    const int asks = Requests("/ad/68.json");
    m = Panel(false, 0);
    ASSERT_TRUE(RunUntil([&] { return m->gotAds; }));
    EXPECT_EQ(Requests("/ad/68.json"), asks + 1);  // asked once, then the old feed
    ASSERT_EQ(m->adverts.size(), 1u);
    EXPECT_EQ(m->adverts[0]->adURL, "com.a");
}

}  // namespace
}  // namespace game_test
