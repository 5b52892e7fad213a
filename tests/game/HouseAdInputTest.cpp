/*
 * Feeds the advert manager damaged, oversized or misleading input from the test host and from its
 * cache folder, and checks what ends up on disk, in memory, in the log and in opened links. Some
 * tests go through the whole fetch; others put XML into m_XmlSrc and call ParseXmlFile, which
 * starts at the parsing step and still downloads the pictures and videos. Downloads advance only
 * while frames run, so the tests wait with RunUntil for a request, a file or a busy flag before
 * they check. Several also confirm that one failure does not stop the adverts after it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/AppFacts.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/FalseWarnings.h"
#include "engine/Picture.h"
#include "engine/PictureAsset.h"
#include "engine/PreferenceStore.h"
#include "engine/RawImage.h"
#include "engine/SceneObject.h"
#include "game/HouseAdFixture.h"
#include "promo/BQAdRenderer.h"
#include "promo/BQHouseAdInterface.h"
#include "promo/HouseAdFiles.h"
#include "promo/HouseAdLimits.h"
#include "services/PluginInterface.h"
#include "support/TestMp4.h"

// What the publisher's host sends, and what the cache folder holds at the next start, is untrusted.
namespace game_test {
namespace {

namespace fs = std::filesystem;
using promo::HouseAdFiles;

class HouseAdInputTest : public HouseAdFixture {
  protected:
    void ServeFeed(const std::string& xml) { Serve("/ads/true", {200, xml, "text/xml", {}}); }
    void Fetch() {
        Manager().StartTask(Manager().DownloadXmlFromServer());
        ASSERT_TRUE(RunUntil([&] { return !Manager().m_IsDownloadingNewXML; }));
    }
    // Every file under the data folder, relative to it.
    std::set<std::string> Files() {
        std::set<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(dataDir_))
            if (!e.is_directory()) out.insert(fs::relative(e.path(), dataDir_).string());
        return out;
    }
};

// A slot id becomes a file name by writing bytes outside a small plain set as a percent sign and
// two hex digits, so "a/b" becomes a%2Fb and stays one name. The case with a zero byte passes its
// length of 5, since a plain literal would end at that byte.
TEST_F(HouseAdInputTest, SlotIdsBecomeNamesThatStayInTheCacheFolder) {
    struct Case {
        std::string id;
        std::string stem;  // empty: checked only for safety
    } cases[] = {
        {"menu", "menu"},
        {"menu_2-b", "menu_2-b"},
        {"../../etc/passwd", ""},
        {"a/b", "a%2Fb"},
        {"..", "%2E%2E"},
        {std::string("nul\0x", 5), "nul%00x"},
        {"tab\there\n", "tab%09here%0A"},
        {std::string(500, 'z'), ""},
    };
    std::set<std::string> seen;
    for (auto& c : cases) {
        std::string stem = HouseAdFiles::SafeStem(c.id);
        if (!c.stem.empty()) {
            EXPECT_EQ(stem, c.stem);
        }
        EXPECT_EQ(stem.find('/'), std::string::npos) << stem;
        EXPECT_EQ(stem.find(".."), std::string::npos) << stem;
        // One byte takes at most three characters once escaped. The extra 20 leave room for what
        // is added to an id that is too long.
        EXPECT_LE(stem.size(), 3 * promo::HouseAdLimits::kMaxSlotIdBytes + 20);
        // Read as unsigned, since a byte above 127 could otherwise be negative and fail the
        // comparison.
        for (unsigned char ch : stem) EXPECT_GE(ch, 0x20);
        // Two ids with the same name would overwrite each other's files, so insert must report
        // each name as new.
        EXPECT_TRUE(seen.insert(stem).second) << "two ids share the name " << stem;
    }
    // Both ids are runs of the same letter and differ only in length. Cutting them alone could
    // give one name for both.
    EXPECT_NE(HouseAdFiles::SafeStem(std::string(500, 'z')),
              HouseAdFiles::SafeStem(std::string(501, 'z')));
    // An empty slot id has no file name at all, which callers can tell from the empty string.
    // Picture names carry the stamp, so "menu" with 12 gives menu12.png; video names do not.
    EXPECT_EQ(HouseAdFiles::PictureName("", 3), "");
    EXPECT_EQ(HouseAdFiles::VideoName(""), "");
    EXPECT_EQ(HouseAdFiles::PictureName("menu", 12), "menu12.png");
}

// The ids try to climb out of the folder, name an absolute path or are empty. The adverts must
// still work, with their files stored under escaped names inside the cache folder.
TEST_F(HouseAdInputTest, AHostileFeedWritesNothingOutsideTheCacheFolder) {
    ServeText("/p.png", Png(24, 24));
    ServeText("/v.mp4", testing_support::TestMp4());
    ServeFeed(Feed({Ad("../../escaped", 1, Url("/p.png")), Ad("../../v", 1, Url("/v.mp4")),
                    Ad("/tmp/abs", 1, Url("/p.png")), Ad("", 1, Url("/p.png"))}));
    Manager().GetXMLFromServer(true);
    ASSERT_TRUE(RunUntil([&] {
        // The second advert is a video and is awaited by its file, since it gets no picture. The
        // last has an empty id and so no file name, yet its picture must still be loaded into
        // memory.
        auto& l = Manager().m_AdvertList;
        return l && l->size() == 4 && l->at(0)->image && l->at(2)->image && l->at(3)->image &&
               fs::exists(HouseAds() + "%2E%2E%2F%2E%2E%2Fv.mp4");
    }));
    for (auto& f : Files()) {
        // Only files outside the cache folder are examined further; among them no picture or video
        // may appear.
        if (f.rfind("HouseAds/", 0) == 0) continue;
        EXPECT_EQ(f.find(".png"), std::string::npos) << f;
        EXPECT_EQ(f.find(".mp4"), std::string::npos) << f;
    }
    EXPECT_TRUE(fs::exists(HouseAds() + "%2E%2E%2F%2E%2E%2Fescaped1.png"));
    EXPECT_TRUE(fs::exists(HouseAds() + "%2Ftmp%2Fabs1.png"));
    for (auto& f : Files())
        EXPECT_EQ(f.find(".part"), std::string::npos) << f;  // no half files left
}

TEST_F(HouseAdInputTest, NothingIsReadThroughACacheFolderSwappedForALink) {
    auto& files = engine::Engine::Get().os().files();
    const fs::path outside = fs::path(dataDir_).parent_path() / "outside-cache";
    fs::create_directories(outside);
    std::ofstream(outside / "advertCache.xml") << "<outside/>";
    // Named as the feed's adverts would name their files: a video that is no video would be
    // removed, a picture replaced, were they reached through the link.
    std::ofstream(outside / "clip.mp4") << "not a video";
    std::ofstream(outside / "menu1.png") << "not a picture";
    std::error_code ec;
    fs::remove_all(HouseAds(), ec);
    // HouseAds() ends with a slash, and parent_path() strips it, so the link takes the name of the
    // folder itself.
    fs::create_directory_symlink(outside, fs::path(HouseAds()).parent_path());
    std::string why;
    // The limit of 1024 is far above the size of the small file behind the link, so the refusal
    // can only be due to the folder, as the reason text confirms.
    EXPECT_FALSE(HouseAdFiles::Read(files, HouseAds() + "advertCache.xml", 1024, &why));
    EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
    ServeText("/p.png", Png(30, 30));
    ServeText("/clip.mp4", testing_support::TestMp4());
    Manager().m_XmlSrc = Feed({Ad("clip", 1, Url("/clip.mp4")), Ad("menu", 1, Url("/p.png"))});
    Manager().ParseXmlFile();
    auto picture = Manager().m_AdvertList->at(1);
    // The picture must be shown although its folder cannot be used. Together with the request for
    // the clip, this proves that both adverts went through their cache lookups before the outside
    // files are checked.
    ASSERT_TRUE(RunUntil([&] { return picture->image != nullptr && Requests("/clip.mp4") > 0; }));
    RunUntil([&] { return !Manager().m_IsDownloadingImage; });
    for (const char* name : {"clip.mp4", "menu1.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::exists(outside / name));
    }
    // The folder held three files at the start. The count catches an added file as well as a
    // removed one, including a temporary file under another name.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 3);
    // Removes only the link. The folder behind it is deleted separately on the next line.
    fs::remove(fs::path(HouseAds()).parent_path());
    fs::remove_all(outside, ec);
}

// One good fetch fills the cache, then each case starts a new run and gets an unusable reply. The
// stored feed, its time and the advert it yields must all survive.
TEST_F(HouseAdInputTest, AnUnusableFeedKeepsTheLastGoodCache) {
    const std::string good = Feed({Ad("menu", 1, "")});
    ServeFeed(good);
    Manager().GetXMLFromServer(true);
    ASSERT_TRUE(RunUntil([&] { return Manager().downloaded && !Manager().m_IsDownloadingNewXML; }));
    const std::string stamp = "01/02/2020 10:00:00";
    // An old, recognisable time replaces the real one, so any rewriting by a failed fetch would
    // show. It is saved so that it survives the restarts.
    engine::Engine::Get().prefs().SetString("TimeOfLastAdvertUpdate", stamp);
    engine::Engine::Get().prefs().Save();

    // The server error carries the good feed as its body, so only the status can cause its
    // refusal. The oversized reply puts one blank more than the cap before that same feed.
    struct Case {
        const char* name;
        Reply reply;
    } cases[] = {
        {"empty", {200, "", "text/xml", {}}},
        {"broken XML", {200, "<adverts><ad slotid=\"x\"", "text/xml", {}}},
        {"no advert", {200, "<adverts/>", "text/xml", {}}},
        {"not XML", {200, "\x89PNG\r\n", "image/png", {}}},
        {"server error", {500, good, "text/xml", {}}},
        {"too large",
         {200, std::string(promo::HouseAdLimits::kMaxFeedBytes + 1, ' ') + good, "text/xml", {}}},
    };
    for (auto& c : cases) {
        RestartEngine();  // a new run: nothing downloaded yet
        Serve("/ads/true", c.reply);
        Manager().GetXMLFromServer(true);
        ASSERT_TRUE(RunUntil([&] {
            // The busy flag alone could be down before the request has begun, so a recorded
            // request is required as well.
            return Requests("/ads/true") > 0 && !Manager().m_IsDownloadingNewXML;
        })) << c.name;
        EXPECT_FALSE(Manager().downloaded) << c.name;
        EXPECT_EQ(engine::Engine::Get().prefs().GetString("TimeOfLastAdvertUpdate"), stamp)
            << c.name;
        EXPECT_EQ(engine::Engine::Get().prefs().GetString("HOUSEADXML"), good) << c.name;
        std::ifstream in(HouseAds() + "advertCache.xml");
        EXPECT_EQ(
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            good)
            << c.name;
        // This test does not load the cache itself, so the one advert shows that GetXMLFromServer
        // brings in the stored feed even when the new one fails.
        ASSERT_TRUE(Manager().m_AdvertList.has_value()) << c.name;
        EXPECT_EQ(Manager().m_AdvertList->size(), 1u) << c.name;
        EXPECT_FALSE(ErrorLines().empty()) << c.name;
        log_.clear();
        // The host records requests while it runs, so the map is cleared under its lock. Without
        // clearing, the test for more than zero requests would already hold in the next case.
        std::lock_guard<std::mutex> lock(mutex_);
        hits_.clear();
    }
}

// The file stops in the middle of an attribute. The list must stay without a value, rather than
// becoming an empty one, and the failure must be logged as an error.
TEST_F(HouseAdInputTest, ADamagedCacheFileGivesNoAdvertsAndAnError) {
    fs::create_directories(HouseAds());
    std::ofstream(HouseAds() + "advertCache.xml") << "<adverts><ad slotid=";
    Manager().LoadXmlFromCache();
    EXPECT_FALSE(Manager().m_AdvertList.has_value());
    EXPECT_FALSE(ErrorLines().empty());
}

// Takes the caps in turn: number of adverts, picture size, video size and the size of a cached
// feed. The first cuts the list, while the others refuse the whole item.
TEST_F(HouseAdInputTest, FeedsAndPicturesPastTheirCapsAreCut) {
    std::vector<std::string> ads;
    SKYPAW_FALSE_RESTRICT_WARNING_OFF
    for (std::size_t i = 0; i < promo::HouseAdLimits::kMaxAdverts + 5; ++i)
        ads.push_back(Ad("s" + std::to_string(i), 1, "", "0"));
    SKYPAW_FALSE_RESTRICT_WARNING_ON
    Manager().m_XmlSrc = Feed(ads);
    Manager().ParseXmlFile();
    EXPECT_EQ(Manager().m_AdvertList->size(), promo::HouseAdLimits::kMaxAdverts);
    int warnings = 0;
    for (auto& l : log_) warnings += l.level == engine::LogLevel::Warning;
    // Five adverts are over the cap, but the cut is reported once rather than once for each.
    EXPECT_EQ(warnings, 1);

    ServeText("/big.png", std::string(promo::HouseAdLimits::kMaxPictureBytes + 10, 'x'));
    // A merge keeps the adverts already listed, so the list is reset to make the new advert its
    // front entry.
    Manager().m_AdvertList.reset();
    Manager().m_XmlSrc = Feed({Ad("big", 1, Url("/big.png"))});
    Manager().ParseXmlFile();
    ASSERT_TRUE(RunUntil([&] { return LoggedContaining("Image Download error: "); }));
    EXPECT_EQ(Manager().m_AdvertList->front()->image, nullptr);
    EXPECT_FALSE(fs::exists(HouseAds() + "big1.png"));

    // A video just past its cap is refused too, and nothing is cached.
    log_.clear();
    ServeText("/big.mp4", std::string(promo::HouseAdLimits::kMaxVideoBytes + 10, 'x'));
    Manager().m_AdvertList.reset();
    Manager().m_XmlSrc = Feed({Ad("bigvideo", 1, Url("/big.mp4"))});
    Manager().ParseXmlFile();
    ASSERT_TRUE(RunUntil([&] { return LoggedContaining("Image Download error: "); }));
    EXPECT_FALSE(fs::exists(HouseAds() + "bigvideo.mp4"));

    // A cached feed past the feed's cap is not read at the next start.
    log_.clear();
    Manager().m_AdvertList.reset();
    Manager().m_XmlSrc.clear();
    std::string huge = Feed({Ad("menu", 1, Url("/p.png"))});
    // Blanks after the last element leave the XML well formed, so only the size can cause the
    // refusal: the feed's own length is what takes it over the cap.
    huge += std::string(promo::HouseAdLimits::kMaxFeedBytes, ' ');
    fs::create_directories(HouseAds());
    std::ofstream(HouseAds() + "advertCache.xml", std::ios::binary) << huge;
    Manager().LoadXmlFromCache();
    EXPECT_FALSE(Manager().m_AdvertList.has_value());
    EXPECT_TRUE(LoggedContaining("is not read"));
}

// The advert's address is used only as a package id. Anything with a colon, slash, ampersand,
// space or line break is refused, and so is an empty one; underscores, digits and capitals are
// accepted.
TEST_F(HouseAdInputTest, OnlyPackageIdsReachTheStoreLink) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {{"com.example.game", true},
                 {"com.example_2.Game", true},
                 {"", false},
                 {"javascript:alert(1)", false},
                 {"com.x&id=evil", false},
                 {"http://evil", false},
                 {"com.x\nlog", false},
                 {"com.x y", false}};
    for (auto& c : cases) {
        EXPECT_EQ(promo::BQHouseAdInterface::IsPackageId(c.url), c.ok) << c.url;
        // Counting before and after shows that a refused address opens no link of any kind and an
        // accepted one opens exactly one.
        std::size_t before = OS().openedLinks().size();
        promo::BQHouseAdInterface::OpenHouseAdUrl(c.url, "menu");
        EXPECT_EQ(OS().openedLinks().size(), before + (c.ok ? 1 : 0)) << c.url;
    }
    // A display of such an advert is not clickable.
    auto a = std::make_shared<promo::BQHouseAd>();
    a->slotId = "menu";
    a->adURL = "market://details?id=x";
    Manager().m_AdvertList.emplace({a});
    auto* o = engine::SceneObject::Create("Display");
    // The object stays inactive while its parts are added, so the slot name and type are already
    // set when activation makes the renderer look for its advert.
    o->SetActive(false);
    o->AddComponent<engine::RawImage>();
    auto* button = o->AddComponent<engine::Button>();
    auto* d = o->AddComponent<promo::BQAdRenderer>();
    d->slotName = "menu";
    d->advertType = promo::AdvertType::Small;
    o->SetActive(true);
    // The advert is still displayed; only the button is turned off.
    EXPECT_EQ(d->advert, a);
    EXPECT_FALSE(button->interactable);
}

TEST_F(HouseAdInputTest, HostTextInTheLogIsEscapedAndCut) {
    // A slot id is shown in the log when a display takes its advert.
    const std::string png = Png(24, 24);
    const auto picture = engine::PictureAsset::Of(std::make_shared<const engine::Picture>(
        *engine::Picture::Decode(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));
    // The ids hold a line break, terminal control bytes, a zero byte with invalid UTF-8, and four
    // million letters. The second literal is split because the digit after \x9b would otherwise be
    // read as part of the hex escape; the third passes its length of 7 to keep the zero byte.
    for (const std::string& slot : {std::string("menu\nBQHouseAdManager: forged line"),
                                    std::string("menu\x1b[2J\x9b"
                                                "2J"),
                                    std::string("menu\0\xff\xfe", 7), std::string(4u << 20, 'z')}) {
        SCOPED_TRACE(slot.substr(0, 20));
        auto a = std::make_shared<promo::BQHouseAd>();
        a->slotId = slot;
        a->image = picture;
        auto* o = engine::SceneObject::Create("Display");
        o->AddComponent<engine::RawImage>();
        // Cleared just before SetAdvert, so the checks see only what showing this advert logs.
        log_.clear();
        o->AddComponent<promo::BQAdRenderer>()->SetAdvert(a);
        ASSERT_TRUE(LoggedContaining("Setting image Picture(24x24) , menu") ||
                    LoggedContaining("Setting image Picture(24x24) , zzz"));
        ExpectLogPrintable(300);
    }
    log_.clear();
    // The comment after the feed leaves it valid but adds line breaks to the text that gets
    // logged.
    ServeFeed(Feed({Ad("menu", 1, "")}) + "<!--\nBQHouseAdManager: forged line\n-->");
    Manager().GetXMLFromServer(true);
    ASSERT_TRUE(RunUntil([&] { return Manager().downloaded && !Manager().m_IsDownloadingNewXML; }));
    for (auto& l : log_) {
        // The only line break a logged feed line holds is the one after "XML = ".
        std::string rest = l.text.rfind("XML = \n", 0) == 0 ? l.text.substr(7) : l.text;
        // The expected opening "XML = " with its line break is seven characters long and is cut
        // off first; any other break would let the feed start a log line of its own.
        EXPECT_EQ(rest.find('\n'), std::string::npos) << l.text;
    }
}

// The good advert comes last, so it loads only if the manager moves on past the two that fail.
TEST_F(HouseAdInputTest, ABadPictureIsRetriedWithAGrowingPauseAndDoesNotBlockTheOthers) {
    ServeText("/bad.png", "this is no picture");
    ServeText("/good.png", Png(30, 30));
    Manager().m_XmlSrc = Feed({Ad("bad", 1, Url("/bad.png")), Ad("missing", 1, Url("/missing.png")),
                               Ad("good", 1, Url("/good.png"))});
    Manager().ParseXmlFile();
    auto good = Manager().m_AdvertList->at(2);
    ASSERT_TRUE(RunUntil([&] { return good->image != nullptr; }));
    // The condition never holds, so this simply runs 60 virtual seconds.
    RunUntil([] { return false; }, 60);
    // Pauses of 2, 4, 8, 16, 32 s: a handful of tries in a minute, not one per frame.
    EXPECT_GE(Requests("/bad.png"), 3);
    EXPECT_LE(Requests("/bad.png"), 6);
    EXPECT_LE(Requests("/missing.png"), 6);
    EXPECT_FALSE(Manager().m_IsDownloadingImage);
    // Doubling thirty times would give a pause of over a billion seconds, so the value must be
    // capped, here at no more than 300.
    for (double pause :
         {promo::BQHouseAdManager::RetryPause(1), promo::BQHouseAdManager::RetryPause(30)})
        EXPECT_LE(pause, 300);
}

TEST_F(HouseAdInputTest, NeitherACachedVideoNorAnInactiveAdvertHoldsUpThePicturesAfterIt) {
    fs::create_directories(HouseAds());
    // Video files are found by slot id alone, so this file serves the advert "video" although its
    // address ends in v.mp4.
    std::ofstream(HouseAds() + "video.mp4") << testing_support::TestMp4();
    ServeText("/p.png", Png(30, 30));
    ServeText("/off.png", Png(30, 30));
    Manager().m_XmlSrc = Feed({Ad("video", 1, Url("/v.mp4")), Ad("off", 1, Url("/off.png"), "0"),
                               Ad("menu", 1, Url("/p.png"))});
    Manager().ParseXmlFile();
    auto pic = Manager().m_AdvertList->at(2);
    ASSERT_TRUE(RunUntil([&] { return pic->image != nullptr; }));
    EXPECT_EQ(Manager().m_AdvertList->at(0)->videoClipPath, HouseAds() + "video.mp4");
    EXPECT_EQ(Requests("/v.mp4"), 0);
    EXPECT_EQ(Requests("/off.png"), 0);  // an inactive advert is never fetched
    EXPECT_EQ(Manager().m_AdvertList->at(1)->image, nullptr);
}

// Each case has two halves: a bad reply must leave no file behind, and once the host sends a
// proper video the same advert must recover without a new feed.
TEST_F(HouseAdInputTest, OnlyAVideoIsCachedAndABadOneIsAskedAgain) {
    const std::string video = testing_support::TestMp4();
    // Gives an empty string while the file is missing, so the comparison at the end holds only
    // once the whole video is in place.
    auto cachedVideo = [&] {
        std::ifstream in(HouseAds() + "video.mp4", std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    struct Case {
        const char* name;
        Reply bad;          // what the host answers first
        std::string stale;  // what an older run left cached; empty: nothing
    };
    const Case cases[] = {
        {"no content", {204, "", "video/mp4", {}}, ""},
        {"an error page", {200, "<html>busy</html>", "text/html", {}}, ""},
        {"a cut-off video", {200, video.substr(0, video.size() / 2), "video/mp4", {}}, ""},
        {"an error page cached by an older run",
         {200, "<html>busy</html>", "text/html", {}},
         "<html>busy</html>"},
    };
    int stamp = 0;  // a new feed each time, so no advert of the last one is kept
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The video's name carries no stamp, so the file from the last case would otherwise be
        // taken as this one's cache.
        fs::remove_all(HouseAds());
        if (!c.stale.empty()) {
            fs::create_directories(HouseAds());
            std::ofstream(HouseAds() + "video.mp4") << c.stale;
        }
        Serve("/v.mp4", c.bad);
        const int before = Requests("/v.mp4");
        Manager().m_XmlSrc = Feed({Ad("video", ++stamp, Url("/v.mp4"))});
        Manager().ParseXmlFile();
        // The waits go in this order because the busy flag may be down before the download starts.
        // In the stale case, the request also proves that the cached page was not accepted as a
        // video.
        ASSERT_TRUE(RunUntil([&] { return Requests("/v.mp4") > before; }));
        ASSERT_TRUE(RunUntil([&] { return !Manager().m_IsDownloadingImage; }));
        EXPECT_FALSE(fs::exists(HouseAds() + "video.mp4")) << cachedVideo();

        Serve("/v.mp4", {200, video, "video/mp4", {}});
        // The failed try is followed by a pause before the next, so the limit is 30 virtual
        // seconds instead of the default 10.
        ASSERT_TRUE(RunUntil([&] { return cachedVideo() == video; }, 30));
    }
}

TEST_F(HouseAdInputTest, BusyFlagsAreClearedWhenATaskFailsHalfway) {
    // The picture's file name is taken by a folder: the write fails, the flag is cleared, and the
    // next advert is fetched.
    fs::create_directories(HouseAds() + "blocked1.png");
    ServeText("/p.png", Png(30, 30));
    Manager().m_XmlSrc = Feed({Ad("blocked", 1, Url("/p.png")), Ad("next", 1, Url("/p.png"))});
    Manager().ParseXmlFile();
    ASSERT_TRUE(RunUntil([&] { return fs::exists(HouseAds() + "next1.png"); }));
    EXPECT_TRUE(LoggedContaining("BQHouseAdManager: cannot"));
    // A feed fetch whose key lookup throws ends there, and frees the next fetch.
    services::PluginInterface::ForgetKeys();
    std::ofstream((dataDir_ / "keys.json").string()) << R"({"BaseLibrary":{"AndroidPackage":"x"}})";
    Manager().StartTask(Manager().DownloadXmlFromServer());
    RunSeconds(3);
    EXPECT_FALSE(Manager().m_IsDownloadingNewXML);
}

// The host leaves both requests without an answer. They must stay pending in the background while
// frames go on.
TEST_F(HouseAdInputTest, AStalledHostCostsNoFrameTime) {
    testsupport::SilentServer silent;
    Manager().m_XmlSrc = Feed({Ad("menu", 1, silent.url("/p.png"))});
    Manager().ParseXmlFile();
    keysBase_ = silent.url("/ads");
    // The address is passed in directly, so this task needs no key lookup and goes straight to the
    // request.
    Manager().StartTask(Manager().DownloadXML(silent.url("/ads/true")));
    Frames(120);
    // Had a frame waited for the host, the requests would have met their time-outs by now.
    EXPECT_TRUE(Manager().m_IsDownloadingImage);
    EXPECT_FALSE(LoggedContaining("Xml Download Error("));
    EXPECT_FALSE(LoggedContaining("Image Download error: "));
    EXPECT_FALSE(Manager().downloaded);
}

}  // namespace
}  // namespace game_test
