// House adverts in the window: a picture advert in the menu, a video advert that plays, and the
// more-games grid, all from a local publisher host.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "content/scenes/Scenes.h"
#include "content/ui/WidgetNames.h"
#include "desktop/DesktopFixture.h"
#include "engine/Button.h"
#include "engine/Downloader.h"
#include "engine/RawImage.h"
#include "engine/SceneLoader.h"
#include "engine/VideoPlayer.h"
#include "engine/Widget.h"
#include "platform/posix/PosixFileSystem.h"
#include "promo/BQAdRenderer.h"
#include "promo/BQConsentForm.h"
#include "promo/BQHouseAdManager.h"
#include "promo/BQHouseAdSlot.h"
#include "promo/RedMapleMoreGamesManager.h"
#include "services/PluginInterface.h"
#include "support/TestHttpServer.h"
#include "tools/adhost/GeneratedMedia.h"

namespace desktop_tests {
namespace {

using Region = PictureProbe::Region;
using Bytes = adhost::GeneratedMedia::Bytes;

const engine::Color kPoster{1.0f, 0.0f, 1.0f, 1};  // the menu advert: plain magenta
const engine::Color kTile{0.0f, 0.8f, 0.2f, 1};    // every more-games tile: plain green

// Each test starts with the adverts already downloaded and on show in the menu. SetUp serves them
// from server_, lets one load of the scene fetch them and loads the scene again to use the cached
// copies. Until then runs frames until a condition holds, and Display and Of find an advert and
// its place in the screenshot.
class HouseAdWindowTest : public DesktopFixture {
  protected:
    void SetUp() override {
        std::string error;
        video_ = adhost::GeneratedMedia::LoopingVideo(160, 96, 30, 15, error);
        ASSERT_FALSE(video_.empty()) << error;
        Serve("/getconfig/pubvendors", R"({"is_request_in_eea_or_unknown":false})",
              "application/json");
        // The list is built when a request comes in, so server_.url is asked for while the server
        // is running. The video comes first and the picture second, an order the wait further down
        // relies on.
        server_.Get("/ads/true", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content("<adverts>" + Ad("video", "/media/clip.mp4") +
                                Ad("menu_a", "/media/poster.png") + "</adverts>",
                            "text/xml");
        });
        // 255, 0, 255 is kPoster in bytes; the two must change together.
        Serve("/media/poster.png", Solid(400, 200, 255, 0, 255), "image/png");
        Serve("/media/clip.mp4", std::string(video_.begin(), video_.end()), "video/mp4");
        server_.Get("/ad/68.json", [this](const httplib::Request&, httplib::Response& res) {
            std::string s = R"({"slots":[)";
            // Makes five adverts, com.example.g0 to com.example.g4, that share one picture. The
            // differing names let a test tell which tile was pressed.
            for (int i = 0; i < 5; ++i)
                s += std::string(i ? "," : "") + R"({"slotid":"more","adurl":"com.example.g)" +
                     std::to_string(i) + R"(","imgurl":")" + server_.url("/tile.png") + "\"}";
            res.set_content(s + "]}", "application/json");
        });
        // 0, 204, 51 divided by 255 gives 0, 0.8, 0.2, which is kTile.
        Serve("/tile.png", Solid(128, 128, 0, 204, 51), "image/png");
        ASSERT_TRUE(server_.Start());
        // The server is already running here, so the engine can be pointed at its address before a
        // scene asks for adverts.
        DesktopFixture::SetUp();
        if (IsSkipped()) return;
        UsePublisherHost(server_.url(""));
        // These are statics that outlive a single test. They are put back before the scene loads,
        // so that an earlier test's answers or slot rotation do not decide which adverts appear.
        services::PluginInterface::ForgetKeys();
        promo::BQConsentForm::downloadedEEALocation = false;
        promo::BQConsentForm::isInEEAOrUnknown = false;
        promo::BQHouseAdSlot::ResetRotation();
        content::RegisterScenes();
        E().scenes().LoadScene("Gameplay");
        auto* manager = services::PluginInterface::HouseAdInstance();
        // Waits for the first load's downloads: two adverts listed, the picture decoded, the video
        // file on disk and no image still on its way. The null and size checks come first because
        // at(0) and at(1) need both entries.
        ASSERT_TRUE(Until([&] {
            auto& l = manager->m_AdvertList;
            return l && l->size() == 2 && l->at(1)->image &&
                   std::filesystem::exists(l->at(0)->videoClipPath) &&
                   !manager->m_IsDownloadingImage;
        }));
        // The next scene (a restart) shows the cached adverts from its first frame.
        E().scenes().LoadScene("Gameplay");
        Frames(2);  // the load happens at the end of the frame
        ASSERT_TRUE(Until([&] {
            return Display(content::widgets::kMenuAdvert) &&
                   Display(content::widgets::kVideoAdvert);
        }));
    }
    // The engine goes down first, while the server can still answer it. This also runs after a
    // skipped or failed SetUp.
    void TearDown() override {
        DesktopFixture::TearDown();
        server_.Stop();
    }
    // One advert entry in the publisher's XML; slot decides where it may appear and path is the
    // media on this server.
    std::string Ad(const std::string& slot, const std::string& path) {
        return R"(<ad updatetime="1" slotid=")" + slot +
               R"(" adurl="com.example.promoted" imgurl=")" + server_.url(path) +
               R"(" hd="false" x="" y="" active="1"/>)";
    }
    void Serve(const std::string& path, std::string body, const char* type) {
        // The handler keeps its own copy of body, since it runs long after Serve has returned.
        server_.Get(path, [body, type](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, type);
        });
    }
    // A PNG of one opaque colour, so a screenshot can be checked by colour alone. A 400 x 200
    // picture is 80,000 pixels, or 320,000 bytes of RGBA before encoding.
    static std::string Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        engine::Picture p;
        p.width = w;
        p.height = h;
        for (int i = 0; i < w * h; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, 255});
        auto png = p.EncodePng();
        return std::string(png.begin(), png.end());
    }
    // Frames paced to the clock while downloads are on their way.
    bool Until(const std::function<bool()>& test, double wallSeconds = 20) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        // The condition is tested before the first frame, so one that already holds costs nothing.
        // The limit is in real time because downloads do not follow the game's clock; at the limit
        // the result is false and the caller's ASSERT ends the test.
        while (!test()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Frame();
        }
        return true;
    }
    // Null when the object is missing, when it or a parent is inactive, or when it has no advert
    // renderer, so it also serves as a test for "on show".
    promo::BQAdRenderer* Display(const std::string& name) {
        auto* o = E().FindObject(name);
        return o && o->activeInHierarchy() ? o->GetComponent<promo::BQAdRenderer>() : nullptr;
    }
    // Turns canvas units on the 720 x 1280 frame into fractions of the picture and trims each side
    // by inset, to keep edges out of the sample. A widget at x = 180 and 360 wide with inset 0.1
    // covers (180 + 36) / 720 = 0.3 to (180 + 324) / 720 = 0.7.
    static Region Of(const engine::Widget& w, float inset = 0.1f) {
        engine::Rect r = w.CanvasRect();
        return {(r.x + r.width * inset) / 720, (r.y + r.height * inset) / 1280,
                (r.x + r.width * (1 - inset)) / 720, (r.y + r.height * (1 - inset)) / 1280};
    }
    // Keeps a screenshot where SKYPAW_TEST_SHOTS points, for a person to look at.
    static void Keep(const engine::Picture& p, const std::string& name) {
        platform::PosixFileSystem files;
        if (const char* dir = std::getenv("SKYPAW_TEST_SHOTS"))
            p.SavePng(std::string(dir) + "/" + name, files);
    }

    testsupport::TestHttpServer server_;
    Bytes video_;
};

TEST_F(HouseAdWindowTest, TheMenuShowsAPictureAdvertAndAPlayingVideo) {
    auto* menu = Display(content::widgets::kMenuAdvert);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->advert);
    EXPECT_EQ(menu->advert->slotId, "menu_a");
    auto first = Show(20);
    Keep(first.lastFrame, "menu-advert.png");
    PictureProbe p(first.lastFrame);
    // 0.8 rather than the whole area leaves room for anything drawn over part of the advert.
    EXPECT_GT(p.FractionNear(Of(*menu->GetComponent<engine::RawImage>()), kPoster, 0.08f), 0.8f);

    auto* video = Display(content::widgets::kVideoAdvert);
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->GetComponent<engine::VideoPlayer>()->isPlaying());
    const Region where = Of(*video->GetComponent<engine::RawImage>(), 0.05f);
    // Each showing starts the video again: a quarter and three quarters of a second in.
    auto a = Show(15);
    auto b = Show(45);
    Keep(a.lastFrame, "video-a.png");
    Keep(b.lastFrame, "video-b.png");
    PictureProbe pa(a.lastFrame), pb(b.lastFrame);
    // Frames of the video, not the dark card that waits for them, and not the same frame twice.
    EXPECT_LT(pa.FractionNear(where, {0.12f, 0.13f, 0.18f, 1}, 0.05f), 0.5f);
    // Compares four upright strips and keeps the largest change. An average over the whole video
    // could stay the same while a shape moves from one side to the other, but the strips it leaves
    // and enters change.
    float moved = 0;
    for (int i = 0; i < 4; ++i) {
        const float w = (where.x1 - where.x0) / 4;
        const Region strip{where.x0 + w * static_cast<float>(i), where.y0,
                           where.x0 + w * static_cast<float>(i + 1), where.y1};
        const engine::Color ca = pa.Average(strip), cb = pb.Average(strip);
        moved =
            std::max(moved, std::abs(ca.r - cb.r) + std::abs(ca.g - cb.g) + std::abs(ca.b - cb.b));
    }
    EXPECT_GT(moved, 0.1f);
    // The rest of the menu holds still.
    const Region title{0.1f, 0.2f, 0.9f, 0.3f};
    // Guards the check above: if the whole screen had changed between the two shots, the strips
    // would differ without the video playing.
    EXPECT_LT(std::abs(pa.Average(title).r - pb.Average(title).r), 0.02f);
}

TEST_F(HouseAdWindowTest, TheMoreGamesPanelShowsItsTilesInTwoColumns) {
    auto* m = E().FindObjectOfType<promo::RedMapleMoreGamesManager>();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(E().FindObject(content::widgets::kMoreGamesButton)
                    ->GetComponent<engine::Button>()
                    ->Click());
    // Waits for the pictures as well as the list, or the screenshot could catch tiles still empty.
    // The size check matters because all_of is true for an empty list.
    ASSERT_TRUE(Until([&] {
        return m->gotAds && m->adverts.size() == 5 &&
               std::all_of(m->adverts.begin(), m->adverts.end(),
                           [](auto& a) { return a->image != nullptr; });
    }));
    auto shown = Show(10);
    Keep(shown.lastFrame, "more-games.png");
    PictureProbe p(shown.lastFrame);
    int tilesShown = 0;
    std::vector<float> columns;
    for (auto* t : m->adParent->transform().children()) {
        auto* raw = t->gameObject()->GetComponentInChildren<engine::RawImage>();
        engine::Rect r = raw->CanvasRect();
        // Tests the bottom edge, so a tile that is partly cut off is skipped too and does not fail
        // the colour check.
        if (r.y + r.height > 1040) continue;  // below the scroll view's window
        EXPECT_GT(p.FractionNear(Of(*raw), kTile, 0.08f), 0.8f) << t->gameObject()->name();
        ++tilesShown;
        columns.push_back(r.x);
    }
    EXPECT_GE(tilesShown, 4);
    // unique drops only equal neighbours, so the values are sorted first. Tiles of one column must
    // have exactly the same x to count as one: five tiles in two columns leave two values.
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    EXPECT_EQ(columns.size(), 2u);
    // A tile opens its app's store page; Back closes the panel.
    m->adParent->transform().children()[1]->gameObject()->GetComponent<engine::Button>()->Click();
    // Child 1 is the second advert served, com.example.g1, so this also checks that tiles keep the
    // order of the list.
    EXPECT_EQ(OS().openedLinks().back(), "market://details?id=com.example.g1");
    m->Back->Click();
    EXPECT_FALSE(m->Panel->activeSelf());
}

}  // namespace
}  // namespace desktop_tests
