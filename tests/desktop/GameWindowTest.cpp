// The real game binary in its window: what a player sees after a moment in each situation.
// A scenario is a few lines: how long to play, which flags, and what must show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/scenes/Scenes.h"
#include "desktop/GameProcess.h"
#include "desktop/PictureProbe.h"
#include "desktop/XvfbServer.h"
#include "engine/Camera.h"
#include "engine/SceneLoader.h"
#include "support/EngineFixture.h"

namespace desktop_tests {
namespace {

using Region = PictureProbe::Region;

const Region kCorners[] = {
    {0, 0, 0.04f, 0.02f}, {0.96f, 0, 1, 0.02f}, {0, 0.98f, 0.04f, 1}, {0.96f, 0.98f, 1, 1}};

class GameWindowTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        auto& x = XvfbServer::Shared();
        if (!x.ready()) GTEST_SKIP() << "No X display for the window: " << x.why();
        EngineFixture::SetUp();
    }
    engine::EngineConfig MakeConfig() override {
        auto c = EngineFixture::MakeConfig();
        c.seed = 7;  // as GameProcess runs the binary
        c.offline = true;
        return c;
    }
    // The first scene's sky, as its camera declares it.
    engine::Color FirstSceneSky() {
        content::RegisterScenes();
        E().scenes().LoadScene(content::FirstScene());
        Frames(3);
        auto* cam = engine::Camera::main();
        EXPECT_NE(cam, nullptr);
        return cam ? cam->backgroundColor : engine::Color{};
    }
    GameProcess::Outcome Play(double seconds, const std::vector<std::string>& flags = {}) {
        auto o = game_.Run(seconds, flags);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_TRUE(o.hasScreenshot) << o.err;
        if (o.hasScreenshot) {
            EXPECT_EQ(o.screenshot.width, 450);
            EXPECT_EQ(o.screenshot.height, 800);
        }
        return o;
    }
    GameProcess game_;
};

TEST_F(GameWindowTest, BootSplashThenTheTowerUnderTheSky) {
    engine::Color sky = FirstSceneSky();
    // The boot splash: the title on the sky while the gameplay scene loads.
    auto splash = Play(1.0);
    if (!splash.hasScreenshot) return;
    PictureProbe s(splash.screenshot);
    for (Region c : kCorners) EXPECT_GT(s.FractionNear(c, sky, 0.03f), 0.9f);
    EXPECT_GT(s.FractionWhite({0.1f, 0.42f, 0.9f, 0.62f}), 0.05f);

    auto o = Play(4.0);
    if (!o.hasScreenshot) return;
    PictureProbe p(o.screenshot);
    for (Region c : kCorners)
        EXPECT_GT(p.FractionNear(c, sky, 0.03f), 0.9f)
            << PictureProbe::Describe(p.Average(c)) << " against the sky "
            << PictureProbe::Describe(sky);
    // The tower, the character and the menu fill the middle.
    EXPECT_GT(p.FractionDiffering({0.3f, 0.35f, 0.7f, 0.65f}, sky, 0.03f), 0.5f);
    // The title is bright text on the upper half.
    EXPECT_GT(p.FractionWhite({0.1f, 0.15f, 0.9f, 0.4f}), 0.03f);
}

TEST_F(GameWindowTest, AutoplayRunReportsFrameStatsWithinTheDrawCallBudget) {
    engine::Color sky = FirstSceneSky();
    auto o = Play(5, {"--autoplay", "--frame-stats"});
    auto line = o.out.substr(0, o.out.find('\n'));
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << o.out;
    EXPECT_GT(j.value("frames", 0), 10);
    EXPECT_GT(j.value("first_frame_ms", -1.0), 0.0);
    EXPECT_GT(j.value("frame_ms_median", 0.0), 0.0);
    EXPECT_LE(j.value("draw_calls_mean", 1e9), 100.0);
    // The window says which device bridge carries the plug-ins' calls.
#ifdef SKYPAW_HAVE_JVM
    EXPECT_NE(o.err.find("Device bridge: Java plug-ins on "), std::string::npos) << o.err;
#else
    EXPECT_NE(o.err.find("Device bridge: C++ plug-ins"), std::string::npos) << o.err;
#endif
    if (!o.hasScreenshot) return;
    // Still a game on screen, not an empty sky.
    PictureProbe p(o.screenshot);
    EXPECT_GT(p.FractionDiffering({0.2f, 0.2f, 0.8f, 0.8f}, sky, 0.03f), 0.3f);
}

}  // namespace
}  // namespace desktop_tests
