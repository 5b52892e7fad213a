// The boot scene wakes the services, reports the app start once and loads the gameplay scene.
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "content/scenes/Scenes.h"
#include "engine/SceneLoader.h"
#include "game/GameManager.h"
#include "promo/BQConsentForm.h"
#include "services/PluginInterface.h"
#include "support/EngineFixture.h"

namespace game_test {
namespace {

class BootTest : public testing_support::EngineFixture {
  protected:
    void TearDown() override {
        EngineFixture::TearDown();
        services::PluginInterface::ForgetKeys();  // a test may have changed them
    }
    int Opened() {
        int n = 0;
        for (auto& h : AnalyticsHits())
            if (h.category == "Game" && h.action == "Opened" && h.label == "Game Opened" &&
                h.value == 0)
                ++n;
        return n;
    }
};

TEST_F(BootTest, LoadsTheGameplaySceneAfterTheSplashAndReportsTheStartOnce) {
    E().SetTargetFrameRate(30);
    content::RegisterScenes();
    E().scenes().LoadScene(content::FirstScene());
    Frames(2);  // the load happens at the end of the first frame; the preloader starts in the next
    EXPECT_EQ(E().scenes().activeScene(), "Boot");
    EXPECT_EQ(E().targetFrameRate(), 60);
    EXPECT_EQ(Opened(), 1);
    EXPECT_NE(E().FindObject("RedMapleAdManager"), nullptr);  // the advert facade is awake
    // Adverts are fetched from the start, so the first death can already offer them.
    EXPECT_GE(Mediation().fetches(engine::AdFormat::Incentivized), 1);
    EXPECT_GE(Mediation().fetches(engine::AdFormat::Interstitial), 1);

    // Never before 2.5 seconds, however fast the frames come.
    while (E().time() < 2.49) Frame(1.0 / 240.0);
    EXPECT_EQ(E().scenes().activeScene(), "Boot");
    EXPECT_FALSE(game::GameManager::instance);
    RunSeconds(0.2);
    EXPECT_EQ(E().scenes().activeScene(), "Gameplay");
    EXPECT_EQ(E().scenes().backgroundLoadingPriority, engine::SceneLoader::LoadingPriority::High);
    Frames(3);
    ASSERT_TRUE(game::GameManager::instance);
    EXPECT_EQ(E().FindObject("Preloader"), nullptr);  // the boot scene is gone

    // A restart reloads only the gameplay scene: the start is not reported again.
    game::GameManager::instance->ResetGame();
    Frames(5);
    EXPECT_EQ(E().scenes().activeScene(), "Gameplay");
    EXPECT_EQ(Opened(), 1);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(BootTest, AMissingPublisherIdLeavesAdvertsOffAndTheRestRunning) {
    // Keys without the network's publisher id: only the adverts may fail.
    std::ifstream in(keysPath());
    nlohmann::json keys = nlohmann::json::parse(in);
    in.close();
    keys.erase("Heyzap");
    std::ofstream(keysPath(), std::ios::trunc) << keys.dump();
    services::PluginInterface::ForgetKeys();
    promo::BQConsentForm::downloadedEEALocation = false;  // a fresh start asks the region
    promo::BQConsentForm::isInEEAOrUnknown = false;
    RestartEngine();
    content::RegisterScenes();
    E().scenes().LoadScene(content::FirstScene());
    Frames(2);
    EXPECT_EQ(Opened(), 1);
    RunSeconds(3);
    EXPECT_EQ(E().scenes().activeScene(), "Gameplay");
    // The region host is unreachable here, so the consent form sets the adverts up again after
    // each of its checks (paced to the clock, for the refusals to arrive): the failure is told
    // once.
    for (int i = 0; i < 4000 && CountLogged("Heyzap: Video --- Set Up Ads") < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frame(0.05);
    }
    EXPECT_GE(CountLogged("Heyzap: Video --- Set Up Ads"), 4);
    const auto errors = ErrorLinesBesideTheFeed();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("adverts stay off"), std::string::npos);
    EXPECT_FALSE(Mediation().started());
    ASSERT_TRUE(game::GameManager::instance);
    EXPECT_EQ(game::GameManager::instance->currentState, game::GameState::Menu);
}

}  // namespace
}  // namespace game_test
