// The consent panel in the window, over the menu, answered with a click as a player would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "content/scenes/Scenes.h"
#include "content/ui/WidgetNames.h"
#include "desktop/DesktopFixture.h"
#include "engine/Button.h"
#include "engine/Downloader.h"
#include "engine/PreferenceStore.h"
#include "engine/SceneLoader.h"
#include "engine/Widget.h"
#include "promo/BQConsentForm.h"
#include "services/PluginInterface.h"
#include "support/TestHttpServer.h"

namespace desktop_tests {
namespace {

using promo::BQConsentForm;
using Region = PictureProbe::Region;

// The event goes through SDL's own queue, so it takes the route of a real mouse click. x and y are
// window pixels, not canvas units.
void PushClick(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    SDL_PushEvent(&e);
}

class ConsentPanelTest : public DesktopFixture {
  protected:
    // The region route is set before the server starts, and the server starts before the engine is
    // pointed at its address, so the form's first request finds an answer waiting.
    void SetUp() override {
        server_.Get(
            BQConsentForm::kRegionPath, [](const httplib::Request&, httplib::Response& res) {
                res.set_content(R"({"is_request_in_eea_or_unknown":true})", "application/json");
            });
        ASSERT_TRUE(server_.Start());
        DesktopFixture::SetUp();
        if (IsSkipped()) return;
        UsePublisherHost(server_.url(""));
        services::PluginInterface::ForgetKeys();
        // These flags are static and keep their values from one test to the next. A leftover true
        // in downloadedEEALocation would end the wait below before this scene's reply arrived.
        BQConsentForm::downloadedEEALocation = false;
        BQConsentForm::isInEEAOrUnknown = false;
        content::RegisterScenes();
        E().scenes().LoadScene("Gameplay");
        // Until the region has answered, pacing frames to the clock while the reply is on its way.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The limit is in real time because the reply comes over a real socket, and unpaced frames
        // could run through a fixed count before it lands.
        while (!BQConsentForm::downloadedEEALocation && std::chrono::steady_clock::now() < end) {
            if (E().downloader().ActiveCount() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            Frame();
        }
        // Tells a reply from the loop merely running out of its ten seconds.
        ASSERT_TRUE(BQConsentForm::downloadedEEALocation);
    }
    // The engine goes first, so the server is still up while anything using it is shut down.
    void TearDown() override {
        DesktopFixture::TearDown();
        server_.Stop();
    }
    BQConsentForm& Form() { return *E().FindObjectOfType<BQConsentForm>(); }
    // A widget's rect as a region of the 450x800 screenshot.
    static Region Of(const engine::Widget& w, float inset = 0.1f) {
        // Canvas units are 720x1280 and a region is in fractions of the picture. The inset trims
        // each edge: x 100 and width 200 at 0.1 run from 120 to 280, or 0.167 to 0.389.
        engine::Rect r = w.CanvasRect();
        return {(r.x + r.width * inset) / 720, (r.y + r.height * inset) / 1280,
                (r.x + r.width * (1 - inset)) / 720, (r.y + r.height * (1 - inset)) / 1280};
    }
    // The face of a button beside its caption.
    static Region Face(const engine::Widget& w) {
        // A strip from 3% to 10% of the width and the middle 40% of the height, clear of the edges
        // and of the centred caption, so nearly all of it should be the plain button colour.
        engine::Rect r = w.CanvasRect();
        return {(r.x + r.width * 0.03f) / 720, (r.y + r.height * 0.3f) / 1280,
                (r.x + r.width * 0.1f) / 720, (r.y + r.height * 0.7f) / 1280};
    }
    testsupport::TestHttpServer server_;
};

TEST_F(ConsentPanelTest, ThePanelShowsOverTheMenuAndAClickOnNoAnswersIt) {
    auto* card = Form().Panel->Find("Card")->GetComponent<engine::Widget>();
    engine::Button& yes = *Form().YesButton;
    engine::Button& no = *Form().NoButton;
    auto shown = Show(10);
    PictureProbe p(shown.lastFrame);
    // The threshold is low because the question and the buttons cover part of the card.
    EXPECT_GT(p.FractionNear(Of(*card, 0.02f), card->color, 0.05f), 0.4f);
    EXPECT_GT(p.FractionNear(Face(yes), yes.color, 0.04f), 0.9f);
    EXPECT_GT(p.FractionNear(Face(no), no.color, 0.04f), 0.9f);
    EXPECT_GT(p.FractionWhite(Of(no, 0.25f)), 0.05f);  // its caption
    // The question: dark text on the card above the buttons.
    engine::Rect c = card->CanvasRect();
    // The band runs from 100 to 300 units below the card's top, 5% of the picture in from its
    // sides. If over 97% of it were card colour, no text would have been drawn.
    Region question{c.x / 720 + 0.05f, (c.y + 100) / 1280, (c.x + c.width) / 720 - 0.05f,
                    (c.y + 300) / 1280};
    EXPECT_LT(p.FractionNear(question, card->color, 0.05f), 0.97f);

    // A click on No, in window pixels (the window is the reference frame scaled by 450/720).
    engine::Rect r = no.CanvasRect();
    // Both axes scale by 0.625, so a button centred at canvas (360, 640) is clicked at pixel (225,
    // 400).
    const int x = static_cast<int>((r.x + r.width / 2) * 450 / 720),
              y = static_cast<int>((r.y + r.height / 2) * 800 / 1280);
    int frame = 0;
    auto after = Show(12, [&] {
        ++frame;
        // Press and release fall in different frames, so the button sees the mouse held before it
        // is let go. The remaining frames let the panel disappear before the last picture is
        // taken.
        if (frame == 3) PushClick(SDL_MOUSEBUTTONDOWN, x, y);
        if (frame == 5) PushClick(SDL_MOUSEBUTTONUP, x, y);
    });
    EXPECT_FALSE(Form().Panel->activeSelf());
    // The default of -1 tells a value that was never stored from a stored 0, which matters most
    // for the refusal below.
    EXPECT_EQ(E().prefs().GetInt("hasPickedConsent", -1), 1);
    EXPECT_EQ(E().prefs().GetInt("personalisedAdsAllowed", -1), 0);
    PictureProbe q(after.lastFrame);
    // The same spot must no longer show the button's colour, so the panel is gone from the picture
    // and not just inactive in the scene.
    EXPECT_LT(q.FractionNear(Face(no), no.color, 0.04f), 0.2f);
}

TEST_F(ConsentPanelTest, ThePanelStaysOverTheShopAndAnswersThere) {
    // The shop is opened by calling its button directly; only the answer to the panel has to
    // travel through the window.
    ASSERT_TRUE(
        E().FindObject(content::widgets::kShopButton)->GetComponent<engine::Button>()->Click());
    engine::Button& no = *Form().NoButton;
    // Sixty frames are one second of game time for the shop to open before the panel is looked for
    // on top of it.
    auto shown = Show(60);
    PictureProbe p(shown.lastFrame);
    EXPECT_GT(p.FractionNear(Face(no), no.color, 0.04f), 0.9f);

    engine::Rect r = no.CanvasRect();
    const int x = static_cast<int>((r.x + r.width / 2) * 450 / 720);
    const int y = static_cast<int>((r.y + r.height / 2) * 800 / 1280);
    int frame = 0;
    Show(12, [&] {
        ++frame;
        // The click must reach No although the shop is open beneath it; if the shop took the
        // click, the panel would stay active.
        if (frame == 3) PushClick(SDL_MOUSEBUTTONDOWN, x, y);
        if (frame == 5) PushClick(SDL_MOUSEBUTTONUP, x, y);
    });
    EXPECT_FALSE(Form().Panel->activeSelf());
    EXPECT_EQ(E().prefs().GetInt("personalisedAdsAllowed", -1), 0);
}

}  // namespace
}  // namespace desktop_tests
