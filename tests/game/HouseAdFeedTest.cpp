/*
 * Exercises the house advert manager against a local test host, and the feed parser and merge on
 * their own. A typical test serves a feed and its pictures, runs virtual frames until a flag, file
 * or request count shows the work is done, then examines the advert list, log, stored files and
 * requests. Tests of a later start call RestartEngine and load the cache folder that the first run
 * filled or that the test wrote itself. Picture files are named from slot id and stamp, so slot
 * "menu" with stamp 1 is looked for as menu1.png.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "content/scenes/Scenes.h"
#include "engine/FalseWarnings.h"
#include "engine/PictureMemory.h"
#include "engine/PreferenceStore.h"
#include "engine/RawImage.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "game/HouseAdFixture.h"
#include "promo/BQConsentForm.h"
#include "promo/HouseAdFeed.h"
#include "promo/HouseAdFiles.h"
#include "promo/HouseAdLimits.h"
#include "services/PluginInterface.h"

// Only to produce JPEG input; the game itself writes PNG alone.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace game_test {
namespace {

using promo::BQHouseAdManager;
namespace fs = std::filesystem;

class HouseAdFeedTest : public HouseAdFixture {
  protected:
    // Built from keysBase_ on each call, so it follows a base that a test has changed. The "/true"
    // ending matches the route that ServeFeed answers.
    std::string FeedUrl() const { return keysBase_ + "/true"; }
    // Calling this again replaces the reply for the same path, which is how a test changes the
    // feed between two fetches.
    void ServeFeed(const std::string& xml, std::map<std::string, std::string> headers = {}) {
        Serve("/ads/true", {200, xml, "text/xml", std::move(headers)});
    }
    // The manager's first fetch of the run, as the scene starts it.
    void FetchOnce() {
        // The wait is over once the manager drops its busy flag, whether or not the feed was
        // usable; tests that need success check the result themselves. A fatal assertion here ends
        // this helper, not the calling test.
        Manager().GetXMLFromServer(true);
        ASSERT_TRUE(RunUntil([&] { return !Manager().m_IsDownloadingNewXML; }));
    }
    // Binary mode keeps the bytes as stored, so the result can be compared exactly. A file that
    // cannot be opened gives an empty string.
    std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Copies the text of each logged line in order, without looking at its level. The copy stays
    // fixed while later frames add to the log.
    std::vector<std::string> InfoAndErrors() {
        std::vector<std::string> out;
        for (auto& l : log_) out.push_back(l.text);
        return out;
    }
};

// Nothing listens on the chosen port, so the connection is refused. The test pins the order of the
// three log lines and the state that a failed first fetch leaves behind.
TEST_F(HouseAdFeedTest, FirstStartWithoutNetworkLogsInOrderAndLeavesNoAdverts) {
    keysBase_ = "http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()) + "/ads";
    RestartEngine();
    services::PluginInterface::ForgetKeys();
    int fetched = 0;
    Manager().OnAdsFetched.Add([&] { ++fetched; });
    Manager().GetXMLFromServer(false);
    EXPECT_TRUE(Logged("BQHouseAdManager: XML Cache Not Found"));
    // The argument false asks for a fetch that is not immediate: after 1.9 virtual seconds the
    // refused connection must not have been reported yet.
    RunSeconds(1.9);
    EXPECT_FALSE(LoggedContaining("Xml Download Error("));
    ASSERT_TRUE(RunUntil([&] { return fetched > 0; }));
    auto lines = InfoAndErrors();
    // Gives the index of the first line that starts with the prefix, or lines.size() when there is
    // none. The three comparisons below therefore prove presence as well as order: if the error
    // line were missing, its index would be lines.size(), and it could not be less than the index
    // of the line after it.
    auto at = [&](const std::string& prefix) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](auto& l) { return l.rfind(prefix, 0) == 0; }) -
               lines.begin();
    };
    auto notFound = at("BQHouseAdManager: XML Cache Not Found");
    auto error = at("Xml Download Error(" + FeedUrl() + "): ");
    auto empty = at("Advert XML source was empty! From link: " + FeedUrl());
    EXPECT_LT(notFound, error);
    EXPECT_LT(error, empty);
    EXPECT_LT(empty, static_cast<long>(lines.size()));
    // A failed fetch without a cache leaves the advert list without a value, which is not the same
    // as an empty list. The slot table does exist afterwards, with no entries.
    EXPECT_FALSE(Manager().m_AdvertList.has_value());
    ASSERT_TRUE(Manager().m_AdSlots.has_value());
    EXPECT_TRUE(Manager().m_AdSlots->empty());
    EXPECT_FALSE(Manager().downloaded);
    EXPECT_FALSE(Manager().m_IsDownloadingNewXML);
}

// Pins the exact spellings. Only "1" makes an advert active and only lower-case "true" makes it
// HD, so swapping the two forms in the second case turns both off. A number must be whole and in
// range: "12abc", "nan", an eleven-digit stamp too large for a 32-bit int and 1e99, too large for
// a float, all give 0.
TEST_F(HouseAdFeedTest, AttributesAreReadAsTheFeedMeansThem) {
    struct Case {
        const char* attrs;
        bool active, hd;
        int stamp;
        float x;
    } cases[] = {
        {R"(active="1" hd="true" updatetime="7" x="1.5" y="")", true, true, 7, 1.5f},
        {R"(active="true" hd="1" updatetime="" x="" y="")", false, false, 0, 0},
        {R"(active="0" hd="TRUE" updatetime="12abc" x="nan" y="")", false, false, 0, 0},
        {R"(active=" 1" updatetime="99999999999" x="1e99" y="")", false, false, 0, 0},
    };
    for (auto& c : cases) {
        auto parsed =
            promo::HouseAdFeed::Parse(std::string("<r><ad slotid=\"s\" ") + c.attrs + "/></r>", 10);
        ASSERT_EQ(parsed.adverts.size(), 1u) << c.attrs;
        auto& a = *parsed.adverts[0];
        EXPECT_EQ(a.active, c.active) << c.attrs;
        EXPECT_EQ(a.HD, c.hd) << c.attrs;
        EXPECT_EQ(a.updateTime, c.stamp) << c.attrs;
        EXPECT_EQ(a.x, c.x) << c.attrs;
        EXPECT_FALSE(a.defaultAd);
    }
    // Any depth, document order; other elements are passed over.
    auto nested = promo::HouseAdFeed::Parse(
        "<a><ad slotid=\"1\"/><b><c><ad slotid=\"2\"/></c></b><ad slotid=\"3\"/><AD "
        "slotid=\"x\"/></a>",
        10);
    // Four elements look like adverts, but XML names are case-sensitive, so "AD" is not counted.
    // The size is asserted fatally because the next lines index into the list.
    ASSERT_EQ(nested.adverts.size(), 3u);
    EXPECT_EQ(nested.adverts[1]->slotId, "2");
    EXPECT_EQ(nested.adverts[2]->slotId, "3");
    // Bytes above 127 become '?'.
    EXPECT_EQ(promo::HouseAdFeed::DecodeAscii({'a', 0xC3, 0xA9, 'b'}), "a??b");
}

// The rule is a plain search for ".mp4" anywhere in the address, query included. The dot is
// needed, so "mp4.png" is a picture, and the case must match, so ".MP4" is one too.
TEST_F(HouseAdFeedTest, VideoAdvertsAreThoseWhoseAddressHoldsMp4) {
    struct Case {
        const char* url;
        bool video;
    } cases[] = {{"http://h/v.mp4", true},
                 {"http://h/v?f=.mp4&x=1", true},
                 {"http://h/mp4.png", false},
                 {"http://h/v.MP4", false}};
    for (auto& c : cases) {
        promo::BQHouseAd a;
        a.imageURL = c.url;
        EXPECT_EQ(a.IsVideo(), c.video) << c.url;
    }
}

// The rule as first written: a walk of the whole list for every incoming record.
void QuadraticMerge(std::vector<promo::BQHouseAdPtr>& list,
                    const std::vector<promo::BQHouseAdPtr>& incoming) {
    // Incoming records are applied one after another, so a slot id that appears twice in the same
    // feed meets its own first record in the list on the second pass.
    for (auto& ad : incoming) {
        bool found = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i]->slotId == ad->slotId) {
                found = true;
                // The walk stops only after a replacement. With stamps 1 and 2 stored for one
                // slot, an incoming stamp 1 passes the first entry and replaces the second; an
                // incoming stamp 3 replaces the first and leaves the second. The indexed merge has
                // to reproduce this for lists with repeated slots.
                if (list[i]->updateTime != ad->updateTime) {
                    list[i] = ad;
                    break;
                }
            }
        }
        // Reached with found still false only when no entry has the slot id, so a record with a
        // known slot and stamp is dropped rather than appended.
        if (!found) list.push_back(ad);
    }
}

// Compares the merge with the simple version above on random lists. The fixed seed makes a failing
// round repeatable.
TEST_F(HouseAdFeedTest, IndexedMergeGivesTheSameListAsTheWalkOfTheWholeList) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        // Six slot ids and three stamps for lists of up to nine records make repeated slots and
        // equal stamps frequent, which are the cases where the two merges could differ.
        auto make = [&](int n) {
            std::vector<promo::BQHouseAdPtr> v;
            for (int i = 0; i < n; ++i) {
                auto a = std::make_shared<promo::BQHouseAd>();
                SKYPAW_FALSE_RESTRICT_WARNING_OFF
                a->slotId = "s" + std::to_string(rng() % 6);
                SKYPAW_FALSE_RESTRICT_WARNING_ON
                a->updateTime = static_cast<int>(rng() % 3);
                v.push_back(a);
            }
            return v;
        };
        auto start = make(static_cast<int>(rng() % 8));
        // Both lists begin with the same pointers and receive the same incoming ones, so the final
        // comparison is by identity: a different record with equal fields would fail it.
        auto a = start, b = start;
        // Three feeds in a row also test merging into a list that an earlier merge has already
        // changed.
        for (int feed = 0; feed < 3; ++feed) {
            auto incoming = make(static_cast<int>(rng() % 10));
            promo::HouseAdFeed::Merge(a, incoming);
            QuadraticMerge(b, incoming);
        }
        ASSERT_EQ(a, b) << "round " << round;  // the same records, in the same places
    }
}

// Follows one slot through three feeds: first seen, same stamp with another address, then a new
// stamp. The two pictures differ in width, 32 and 40, so the width tells which address was used.
TEST_F(HouseAdFeedTest, SameStampKeepsTheAdvertAndANewStampFetchesANewFile) {
    ServeText("/p1.png", Png(32, 32));
    ServeText("/p2.png", Png(40, 40));
    ServeFeed(Feed({Ad("menu", 1, Url("/p1.png")), Ad("gone", 1, Url("/p1.png"))}));
    FetchOnce();
    // Both files must be on disk before the feed changes, or a late download from the first feed
    // could mix with the next step. The two adverts share one address but get a file each.
    ASSERT_TRUE(RunUntil([&] {
        return fs::exists(HouseAds() + "menu1.png") && fs::exists(HouseAds() + "gone1.png");
    }));
    auto first = Manager().m_AdvertList->front();
    ASSERT_TRUE(RunUntil([&] { return first->image != nullptr; }));

    // The same stamp again: the first record and its picture stay.
    ServeFeed(Feed({Ad("menu", 1, Url("/p2.png"))}));
    // GetXMLFromServer may decide that no fetch is due, so the download task is started directly.
    Manager().StartTask(Manager().DownloadXmlFromServer());
    ASSERT_TRUE(RunUntil([&] { return !Manager().m_IsDownloadingNewXML; }));
    // Pointer equality shows that the old record itself was kept, and the width of 32 shows that
    // the new address was ignored while the stamp stayed at 1.
    EXPECT_EQ(Manager().m_AdvertList->front(), first);
    ASSERT_NE(Decoded(first->image), nullptr);
    EXPECT_EQ(first->image->width(), 32);

    // A new stamp replaces it and fetches a file under the new name; the advert that left stays.
    ServeFeed(Feed({Ad("menu", 2, Url("/p2.png"))}));
    Manager().StartTask(Manager().DownloadXmlFromServer());
    ASSERT_TRUE(RunUntil([&] { return fs::exists(HouseAds() + "menu2.png"); }));
    ASSERT_EQ(Manager().m_AdvertList->size(), 2u);
    // The replacement takes the old record's place at the front. "gone" has been absent from two
    // feeds by now and still holds the second place.
    EXPECT_NE(Manager().m_AdvertList->front(), first);
    EXPECT_EQ(Manager().m_AdvertList->at(1)->slotId, "gone");
    ASSERT_TRUE(RunUntil([&] { return Manager().m_AdvertList->front()->image != nullptr; }));
    EXPECT_EQ(Decoded(Manager().m_AdvertList->front()->image)->width, 40);
    EXPECT_TRUE(fs::exists(HouseAds() + "menu1.png"));  // older files are never deleted
}

// Covers one full round: fetch, store, restart, and display from the stored feed and picture
// without running a fetch.
TEST_F(HouseAdFeedTest, ASuccessfulFetchStoresTheFeedAndTheNextStartShowsItFromTheCache) {
    ServeText("/p.png", Png(30, 30));
    ServeFeed(Feed({Ad("menu", 3, Url("/p.png"))}), {{"IP_COUNTRY", "DE"}});
    // A slot asked before the fetch is built again from the merged list after it.
    EXPECT_TRUE(Manager().GetAdsWithSlotID("menu")->m_AdList.empty());
    FetchOnce();
    ASSERT_TRUE(Manager().m_AdSlots.has_value());
    // The fetch empties the slot table, so the next request for "menu" builds its slot anew.
    // Without that, the empty slot made before the fetch would still be returned.
    EXPECT_TRUE(Manager().m_AdSlots->empty());
    EXPECT_EQ(Manager().GetAdsWithSlotID("menu")->m_AdList.size(), 1u);
    EXPECT_TRUE(Manager().downloaded);
    EXPECT_EQ(Manager().m_CountryCode, "DE");
    // The feed is stored twice, in the preferences and in advertCache.xml, and both copies must
    // hold the same text.
    EXPECT_EQ(engine::Engine::Get().prefs().GetString("HOUSEADXML"),
              ReadFile(HouseAds() + "advertCache.xml"));
    EXPECT_TRUE(BQHouseAdManager::ParseLocalTime(
                    engine::Engine::Get().prefs().GetString("TimeOfLastAdvertUpdate"))
                    .has_value());
    // The restart waits for the picture file, since the second run relies on finding it in the
    // cache folder.
    ASSERT_TRUE(RunUntil([&] { return fs::exists(HouseAds() + "menu3.png"); }));

    RestartEngine();
    int pictures = 0;
    // The listener is added before the load because no frame runs between the load and the check
    // of the image. The comparison adds 1 or 0, so the final count must be exactly one event for
    // "menu".
    Manager().advertImageDownloaded.Add(
        [&](const std::string& slot) { pictures += slot == "menu"; });
    Manager().LoadXmlFromCache();
    ASSERT_TRUE(Manager().m_AdvertList.has_value());
    ASSERT_NE(Manager().m_AdvertList->front()->image, nullptr);
    auto shown = Decoded(Manager().m_AdvertList->front()->image);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, 30);
    EXPECT_EQ(pictures, 1);
}

// Loading a cache of 300 pictures must give each advert a picture handle without decoding it;
// pixels appear only when one is shown.
TEST_F(HouseAdFeedTest, ALargeCacheIsDecodedOnlyAsItsDisplaysShowIt) {
    fs::create_directories(HouseAds());
    std::vector<std::string> ads;
    const std::string png = Png(64, 64);
    for (int i = 0; i < 300; ++i) {
        const std::string slot = "slot" + std::to_string(i);
        ads.push_back(Ad(slot, 1, Url("/" + slot + ".png")));
        // The file name is the slot followed by stamp 1, so slot7 is stored as slot71.png and
        // slot71 as slot711.png. With one stamp for all, no two names meet.
        std::ofstream(HouseAds() + slot + "1.png", std::ios::binary) << png;
    }
    std::ofstream(HouseAds() + "advertCache.xml") << Feed(ads);
    Manager().LoadXmlFromCache();
    // Ten frames give any decoding wrongly started by the load a chance to show up in the counters
    // below.
    Frames(10);
    ASSERT_EQ(Manager().m_AdvertList->size(), 300u);
    for (auto& ad : *Manager().m_AdvertList) {
        ASSERT_NE(ad->image, nullptr);
        EXPECT_EQ(ad->image->pixels(), nullptr);
    }
    EXPECT_EQ(E().pictures().decodesStarted(), 0);
    EXPECT_EQ(E().pictures().held(), 0u);
    auto shown = Decoded(Manager().m_AdvertList->at(7)->image);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, 64);
    // Showing one picture costs exactly one decode, and the request count of zero shows that its
    // bytes came from disk.
    EXPECT_EQ(E().pictures().decodesStarted(), 1);
    EXPECT_EQ(Requests("/slot7.png"), 0);
}

TEST_F(HouseAdFeedTest, APictureWhosePngIsOverTheReadCapIsStoredSmallerAndServedFromTheCache) {
    // Noise: a JPEG under the download cap whose PNG is well over it.
    engine::Picture noise;
    noise.width = noise.height = 1200;
    noise.rgba.resize(1200u * 1200u * 4u);
    std::mt19937 random(7);
    // Every fourth byte is alpha and stays opaque. The random colour bytes hardly compress without
    // loss, which makes the PNG large, while JPEG at quality 60 discards enough detail to stay
    // small.
    for (std::size_t i = 0; i < noise.rgba.size(); ++i)
        noise.rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());
    std::string jpeg;
    // The writer hands over its output in pieces, so the callback appends each one to the string
    // passed as context. It captures nothing because the library takes a plain function pointer.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &jpeg, noise.width, noise.height, 4, noise.rgba.data(), 60);
    // These two assertions guard the premise. If the cap or an encoder changed so that the input
    // no longer straddled the limit, the test would stop here instead of passing without testing
    // the shrinking.
    ASSERT_LT(jpeg.size(), promo::HouseAdLimits::kMaxPictureBytes);
    ASSERT_GT(noise.EncodePng().size(), promo::HouseAdLimits::kMaxPictureBytes);
    Serve("/big.jpg", {200, jpeg, "image/jpeg", {}});
    ServeFeed(Feed({Ad("menu", 5, Url("/big.jpg"))}));
    FetchOnce();
    ASSERT_TRUE(RunUntil([&] { return fs::exists(HouseAds() + "menu5.png"); }, 300));
    EXPECT_LE(fs::file_size(HouseAds() + "menu5.png"), promo::HouseAdLimits::kMaxPictureBytes);

    RestartEngine();
    Manager().LoadXmlFromCache();
    auto shown = Decoded(Manager().m_AdvertList->front()->image);
    ASSERT_NE(shown, nullptr);
    // The stored picture may be smaller than 1200 pixels but must keep more than half its side,
    // and it must stay square.
    EXPECT_GT(shown->width, 600);
    EXPECT_EQ(shown->width, shown->height);
    Frames(30);
    // The single request was made in the first run. A second one would mean that the stored file
    // had been refused and downloaded again.
    EXPECT_EQ(Requests("/big.jpg"), 1);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(HouseAdFeedTest, ACachedPictureOfTwentyPixelsOrLessIsRejectedAndFetchedAgain) {
    // 20 and 21 are the two sides of the limit: 20 is still refused, 21 is kept. The host serves a
    // picture of 64 pixels, so a width of 64 identifies the download and 21 the cached file.
    const struct {
        int side;
        bool kept;
        bool linked;  // the name is a link to a picture outside: no cached file, said nowhere
    } cases[] = {{16, false, false}, {20, false, false}, {21, true, false}, {64, false, true}};
    ServeText("/p.png", Png(64, 64));
    const fs::path outside = dataDir_.parent_path() / (dataDir_.filename().string() + "-outside");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + (c.linked ? " linked" : ""));
        RestartEngine();
        fs::remove_all(HouseAds());
        fs::create_directories(HouseAds());
        // The unnamed stream closes at the end of this statement, so the whole feed is on disk
        // before the manager reads it.
        std::ofstream(HouseAds() + "advertCache.xml") << Feed({Ad("menu", 12, Url("/p.png"))});
        if (c.linked) {
            std::ofstream(outside, std::ios::binary) << Png(c.side, c.side);
            fs::create_symlink(outside, HouseAds() + "menu12.png");
        } else {
            std::ofstream(HouseAds() + "menu12.png", std::ios::binary) << Png(c.side, c.side);
        }
        // The count runs on across the cases, so each case compares with the number at its own
        // start.
        const int asked = Requests("/p.png");
        Manager().LoadXmlFromCache();
        auto ad = Manager().m_AdvertList->front();
        if (c.linked) {
            EXPECT_EQ(ad->image, nullptr);
            ASSERT_TRUE(
                RunUntil([&] { return Requests("/p.png") == asked + 1 && ad->image != nullptr; }));
            // The picture can be in memory before its file is written, so the checks on disk wait
            // for the busy flag to drop.
            RunUntil([&] { return !Manager().m_IsDownloadingImage; });
            // The link itself must have been replaced by a regular file. Writing through it would
            // have changed the size of the outside picture.
            EXPECT_FALSE(fs::is_symlink(HouseAds() + "menu12.png"));
            EXPECT_EQ(fs::file_size(outside), Png(c.side, c.side).size());
            EXPECT_FALSE(LoggedContaining("Error loading image"));
            fs::remove(outside);
            continue;
        }
        // Found out when a display first shows it.
        ASSERT_NE(ad->image, nullptr);
        if (c.kept) {
            auto shown = Decoded(ad->image);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->width, 21);
            // Leaves a second in which an unwanted download would show up in the request count.
            RunSeconds(1);
            EXPECT_EQ(Requests("/p.png"), asked);
            EXPECT_FALSE(LoggedContaining("Error loading image"));
            continue;
        }
        EXPECT_EQ(Decoded(ad->image), nullptr);
        ASSERT_TRUE(RunUntil([&] {
            return Logged("BQHouseAdManager.GetLocalImage() - Error loading image: " + HouseAds() +
                          "menu12.png");
        }));
        // Both conditions are needed, because the host counts the request before the new picture
        // has arrived.
        ASSERT_TRUE(
            RunUntil([&] { return Requests("/p.png") == asked + 1 && ad->image != nullptr; }));
        auto shown = Decoded(ad->image);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->width, 64);
        EXPECT_EQ(Requests("/p.png"), asked + 1);
        // Later cases expect no loading error, so the one logged here must not remain.
        log_.clear();
    }
}

TEST_F(HouseAdFeedTest, TheFeedIsFetchedAgainFromSixtyMinutesOnOrWhenTheStoredTimeIsUseless) {
    using namespace std::chrono;
    OS().SetZone({"CET", hours(1)});
    // The clock is fixed, so the case of 59 minutes 59 seconds cannot slip over the limit while
    // the test runs.
    OS().SetNow(sys_seconds(seconds(1'800'000'000)));
    const engine::LocalTime now = OS().LocalNow();
    struct Case {
        std::string stored;
        bool fetch;
    } cases[] = {
        {BQHouseAdManager::FormatLocalTime(now - minutes(59)), false},
        {BQHouseAdManager::FormatLocalTime(now - minutes(59) - seconds(59)), false},
        {BQHouseAdManager::FormatLocalTime(now - minutes(60)), true},
        {BQHouseAdManager::FormatLocalTime(now + minutes(5)), true},  // in the future
        {"", true},
        {"23.12.2026 10:00:00", true},  // another form
        {"13/45/2026 10:00:00", true},
        {"02/30/2026 10:00:00", true},
        {"garbage", true},
    };
    // Age decides only for a time that can be read and is not in the future. Text that fits the
    // pattern but names no real day, such as 30 February, counts as unreadable and leads to a
    // fetch.
    for (auto& c : cases) {
        engine::Engine::Get().prefs().SetString("TimeOfLastAdvertUpdate", c.stored);
        EXPECT_EQ(Manager().RequiresXmlUpdate(), c.fetch) << c.stored;
    }
    // The advert has no picture address, so the feed is the only thing to request.
    ServeFeed(Feed({Ad("menu", 1, "")}));
    engine::Engine::Get().prefs().SetString("TimeOfLastAdvertUpdate",
                                            BQHouseAdManager::FormatLocalTime(now - minutes(59)));
    Manager().GetXMLFromServer(false);
    RunSeconds(3);
    EXPECT_EQ(Requests("/ads/true"), 0);
    engine::Engine::Get().prefs().SetString("TimeOfLastAdvertUpdate",
                                            BQHouseAdManager::FormatLocalTime(now - minutes(60)));
    Manager().GetXMLFromServer(false);
    ASSERT_TRUE(
        RunUntil([&] { return Requests("/ads/true") == 1 && !Manager().m_IsDownloadingNewXML; }));
}

TEST_F(HouseAdFeedTest, TheSceneFetchesTheFeedAtStartAndOnlyTheShowingWaitsForTheRegion) {
    // No region answer (the host has no such route): the gate stays closed.
    promo::BQConsentForm::downloadedEEALocation = false;
    promo::BQConsentForm::isInEEAOrUnknown = false;
    ServeFeed(Feed({Ad("menu_a", 1, Url("/a.png"))}));
    Serve("/a.png", {200, Png(64, 32), "image/png", {}});
    content::RegisterScenes();
    E().scenes().LoadScene("Gameplay");
    ASSERT_TRUE(RunUntil([&] {
        auto& l = Manager().m_AdvertList;
        return l && !l->empty() && l->front()->image;
    }));
    EXPECT_EQ(Requests("/ads/true"), 1);
    EXPECT_FALSE(promo::BQConsentForm::downloadedEEALocation);
    auto* gm = game::GameManager::instance.get();
    ASSERT_TRUE(gm);
    // The picture is loaded by now, yet the display stays hidden, which shows that the download
    // did not wait for the region.
    EXPECT_FALSE(gm->HouseAd->activeSelf());

    // Once the region answers, the menu's display shows the picture already there.
    ServeText("/getconfig/pubvendors", R"({"is_request_in_eea_or_unknown":false})");
    ASSERT_TRUE(RunUntil([&] {
        // The object may not exist yet or may sit under an inactive parent, so both are checked on
        // each frame.
        auto* o = E().FindObject("MenuAdvert");
        return o && o->activeInHierarchy();
    }));
    auto* raw = E().FindObject("MenuAdvert")->GetComponent<engine::RawImage>();
    // The display must use the very picture object of the advert, and the feed count of one shows
    // that opening the gate caused no second fetch.
    EXPECT_EQ(raw->picture, Manager().m_AdvertList->front()->image);
    EXPECT_EQ(Requests("/ads/true"), 1);
    promo::BQConsentForm::downloadedEEALocation = false;
}

}  // namespace
}  // namespace game_test
