/*
 * Checks that pausing and quitting reach the components and commit the preferences, and that an
 * engine which fails to start leaves no current engine. What was committed is read through a
 * second PreferenceStore on the same file, which cannot see values the engine still holds in
 * memory.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "engine/SceneObject.h"
#include "platform/posix/SqliteKeyValueStore.h"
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
    // Quitting is expected to send no pause callback first, hence the empty list.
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
            // A frame alone must not have written the values; otherwise the check after the act
            // would prove nothing about pausing or quitting.
            PreferenceStore before(platform::SqliteKeyValueStore::Open(E().prefs().Path()));
            EXPECT_FALSE(before.HasKey("Coins"));
        }
        c.act(E());
        EXPECT_EQ(listener->pauses, c.pauses);
        EXPECT_EQ(listener->quits, c.quits);
        PreferenceStore after(platform::SqliteKeyValueStore::Open(E().prefs().Path()));
        EXPECT_EQ(after.GetInt("Coins"), 42);
        EXPECT_EQ(after.GetString("Skin"), "fox");
        // The stored file can outlive the engine restart, and the next case needs to find no
        // "Coins" in it at its start.
        E().prefs().DeleteAll();
        E().prefs().Save();
    }
}

TEST_F(AppLifeTest, ResumeTellsComponentsOnce) {
    auto* listener = SceneObject::Create("listener")->AddComponent<AppListener>();
    E().SetPaused(true);
    // The repeated pause changes nothing, so three calls give only two callbacks.
    E().SetPaused(true);
    E().SetPaused(false);
    EXPECT_EQ(listener->pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(E().paused());
}

}  // namespace

namespace {

TEST_F(AppLifeTest, QuitWaitsForAnotherProcessHoldingTheStoreSoNothingIsLost) {
    E().prefs().SetInt("Coins", 1);
    ASSERT_TRUE(E().prefs().Save());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(E().prefs().Path().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once. A second connection in the same process
    // blocks the engine's writes just as another process would.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The other writer lets go well after a frame's wait, well before the one at quit runs out.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    E().prefs().SetInt("Coins", 77);
    E().Quit();
    // The thread still uses `other`, so it must finish before the connection is closed.
    release.join();
    sqlite3_close(other);
    EXPECT_FALSE(E().prefs().HasUnsavedChanges());
    PreferenceStore after(platform::SqliteKeyValueStore::Open(E().prefs().Path()));
    EXPECT_EQ(after.GetInt("Coins"), 77);
}

TEST(EngineStartTest, AnEngineThatCannotStartLeavesNoneBehind) {
    auto file = std::filesystem::temp_directory_path() /
                ("skypaw-not-a-folder-" + std::to_string(::getpid()));
    std::ofstream(file) << "x";
    EngineConfig c;
    c.os = std::make_shared<platform::HeadlessSystem>();
    // The parent of this path is a regular file, so the folder cannot be created, whatever rights
    // the user has.
    c.dataDir = (file / "data").string();
    EXPECT_THROW(Engine e(c), std::runtime_error);
    EXPECT_EQ(Engine::TryGet(), nullptr);
    EngineConfig fine;
    fine.os = c.os;
    fine.memoryPrefs = true;
    // A second start in the same process must work and become the current engine.
    Engine e(fine);
    EXPECT_EQ(Engine::TryGet(), &e);
    std::filesystem::remove(file);
}

}  // namespace
