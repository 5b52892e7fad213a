#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "engine/SceneObject.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class AppListener : public Component {
public:
    std::vector<bool> pauses;
    int quits = 0;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationQuit() override { ++quits; }
};

using AppLifeTest = testing_support::EngineFixture;

TEST_F(AppLifeTest, PauseAndQuitTellComponentsAndCommitThePreferences) {
    struct Case {
        const char* name;
        std::function<void(Engine&)> act;
        std::vector<bool> pauses;
        int quits;
    };
    const std::vector<Case> cases = {
        {"pause", [](Engine& e) { e.SetPaused(true); }, {true}, 0},
        {"quit", [](Engine& e) { e.Quit(); }, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        auto* listener = SceneObject::Create("listener")->AddComponent<AppListener>();
        E().prefs().SetInt("Coins", 42);
        E().prefs().SetString("Skin", "fox");
        Frame();
        {
            PreferenceStore before(E().prefs().Path());
            EXPECT_FALSE(before.HasKey("Coins"));
        }
        c.act(E());
        EXPECT_EQ(listener->pauses, c.pauses);
        EXPECT_EQ(listener->quits, c.quits);
        PreferenceStore after(E().prefs().Path());
        EXPECT_EQ(after.GetInt("Coins"), 42);
        EXPECT_EQ(after.GetString("Skin"), "fox");
        E().prefs().DeleteAll();
        E().prefs().Save();
    }
}

TEST_F(AppLifeTest, ResumeTellsComponentsOnce) {
    auto* listener = SceneObject::Create("listener")->AddComponent<AppListener>();
    E().SetPaused(true);
    E().SetPaused(true);
    E().SetPaused(false);
    EXPECT_EQ(listener->pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(E().paused());
}

}  // namespace
