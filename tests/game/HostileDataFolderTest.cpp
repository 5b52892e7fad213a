// A data folder someone else has put things in: planted pipes, links and huge files neither hang
// the game, lead it outside the folder nor flood its log; a folder that cannot be written (full,
// read-only) keeps the stored progress playable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/PreferenceStore.h"
#include "platform/posix/SqliteKeyValueStore.h"
#include "support/CommandOutput.h"
#include "support/GameCommand.h"

namespace game_test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A game that hangs is ended by the timeout, and then prints no summary.
std::string Game(const fs::path& data, const std::string& args) {
    return "timeout -s KILL 60 " + testsupport::GameCommand("--headless --autoplay --data-dir " +
                                                            data.string() + " " + args);
}

class HostileDataFolderTest : public ::testing::Test {
  public:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("skypaw-hostile-" + std::to_string(std::random_device{}()));
        data_ = root_ / "data";
        outside_ = root_ / "outside";
        fs::create_directories(outside_);
        // Progress to keep: a first game in a folder nobody has touched.
        auto first = testsupport::LastJsonLine(
            testsupport::CommandOutput(Game(data_, "--seconds 600 --seed 5") + " 2>/dev/null"));
        ASSERT_TRUE(first.contains("coins"));
        stored_ = testsupport::LastJsonLine(testsupport::CommandOutput(testsupport::GameCommand(
            "--print-prefs --data-dir " + data_.string() + " 2>/dev/null")));
        ASSERT_GT(stored_.value("Currency", 0), 0);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // A file outside the folder a planted link points at; it must come through unchanged.
    fs::path Victim(const std::string& name) {
        const fs::path p = outside_ / name;
        std::ofstream(p) << kVictimText;
        return p;
    }
    static constexpr const char* kVictimText = "VICTIM-TEXT not the game's\n";

    fs::path root_, data_, outside_;
    nlohmann::json stored_;
};

TEST_F(HostileDataFolderTest, PlantedPipesLinksAndHugeFilesAreRefused) {
    struct Case {
        const char* name;
        std::function<void(HostileDataFolderTest&)> plant;
        bool keepsProgress;  // false: the planted thing stands where the progress is read from
    };
    const Case cases[] = {
        {"a pipe as the reminders file",
         [](auto& t) {
             fs::remove(t.data_ / "notifications.json");
             ASSERT_EQ(::mkfifo((t.data_ / "notifications.json").c_str(), 0644), 0);
         },
         true},
        {"a pipe as the analytics log",
         [](auto& t) {
             fs::remove(t.data_ / "analytics.jsonl");
             ASSERT_EQ(::mkfifo((t.data_ / "analytics.jsonl").c_str(), 0644), 0);
         },
         true},
        {"the reminders' next file linked outside",
         [](auto& t) { fs::create_symlink(t.Victim("tmp"), t.data_ / "notifications.json.tmp"); },
         true},
        {"the analytics log linked outside",
         [](auto& t) {
             fs::remove(t.data_ / "analytics.jsonl");
             fs::create_symlink(t.Victim("events"), t.data_ / "analytics.jsonl");
         },
         true},
        {"the cached feed linked to a file outside",
         [](auto& t) {
             fs::create_directories(t.data_ / "HouseAds");
             fs::remove(t.data_ / "HouseAds" / "advertCache.xml");
             fs::create_symlink(t.Victim("passwd"), t.data_ / "HouseAds" / "advertCache.xml");
         },
         true},
        {"the preference database linked outside",
         [](auto& t) {
             fs::rename(t.data_ / "prefs.db", t.outside_ / "saved.db");
             fs::create_symlink(t.Victim("db"), t.data_ / "prefs.db");
         },
         false},
        {"a pipe as the preference database's log",
         [](auto& t) { ASSERT_EQ(::mkfifo((t.data_ / "prefs.db-wal").c_str(), 0644), 0); }, true},
        {"a huge reminders file",
         [](auto& t) { fs::resize_file(t.data_ / "notifications.json", 1ull << 30); }, true},
        {"a huge log file",
         [](auto& t) {
             std::ofstream(t.data_ / "skypaw.log", std::ios::app);
             fs::resize_file(t.data_ / "skypaw.log", 1ull << 30);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a copy of the folder with the progress.
        const fs::path saved = root_ / "saved";
        if (!fs::exists(saved)) fs::copy(data_, saved, fs::copy_options::recursive);
        fs::remove_all(data_);
        fs::copy(saved, data_, fs::copy_options::recursive);
        fs::remove_all(outside_);
        fs::create_directories(outside_);
        c.plant(*this);

        auto summary = testsupport::LastJsonLine(testsupport::CommandOutput(
            Game(data_, "--seconds 60 --seed 6") + " 2>" + (root_ / "stderr").string()));
        ASSERT_TRUE(summary.contains("coins"))
            << "the game did not end: " << ReadFile(root_ / "stderr").substr(0, 2000);
        if (c.keepsProgress) {
            EXPECT_GE(summary["coins"].get<int>(), stored_["Currency"].get<int>());
        }
        for (const auto& e : fs::directory_iterator(outside_)) {
            if (e.path().filename() == "saved.db") continue;
            EXPECT_EQ(ReadFile(e.path()), kVictimText) << e.path();
        }
        const std::string log = ReadFile(data_ / "skypaw.log").substr(0, 8u << 20);
        EXPECT_LT(log.size(), 4u << 20);
        EXPECT_EQ(log.find("VICTIM-TEXT"), std::string::npos);
    }
}

// A folder that cannot be written is played read-only: this needs a mount of its own, so the
// test runs the game in a mount namespace and is skipped where none can be made.
bool CanMount() {
    return std::system(
               "unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs /mnt' >/dev/null 2>&1") == 0;
}

// The balance a run started from: its balance at the end less what it earned.
int StartBalance(const nlohmann::json& run) {
    return run.value("coins", -1) - run.value("coins_earned", 0);
}

TEST_F(HostileDataFolderTest, AFolderThatCannotBeWrittenPlaysOnTheStoredProgress) {
    if (!CanMount()) GTEST_SKIP() << "no mount namespace here";
    // A balance no fresh game reaches in these runs, so the one played is the one stored.
    const int planted = stored_["Currency"].get<int>() + 100000;
    {
        engine::PreferenceStore prefs(
            platform::SqliteKeyValueStore::Open((data_ / "prefs.db").string()));
        prefs.SetInt("Currency", planted);
        ASSERT_TRUE(prefs.Save());
    }
    stored_["Currency"] = planted;
    const std::string d = data_.string(), root = root_.string();
    const std::string print = testsupport::GameCommand("--print-prefs --data-dir " + d);
    const std::string runs = " --runs " + root + "/runs.jsonl 2>" + root + "/stderr";
    struct Case {
        const char* name;
        std::string script;  // prints the game's summary, then the stored preferences
    };
    const Case cases[] = {
        {"read-only", "mount --bind " + d + " " + d + " || exit 1\n" + "mount -o remount,bind,ro " +
                          d + " || exit 1\n" + Game(data_, "--seconds 300 --seed 7" + runs) + "\n" +
                          print + "\n"},
        // Full to the last block: the game reads the store, then room comes back while it plays,
        // and what it played is saved.
        {"full",
         "cp -a " + d + " " + root + "/copy || exit 1\n" + "mount -t tmpfs -o size=2m tmpfs " + d +
             " || exit 1\n" + "cp -a " + root + "/copy/. " + d + " || exit 1\n" +
             "dd if=/dev/zero of=" + d + "/filler bs=4096 2>/dev/null\n" + "[ \"$(stat -f -c %f " +
             d + ")\" -eq 0 ] || { echo not full; exit 1; }\n" +
             Game(data_, "--realtime --seconds 8 --seed 7" + runs) + " &\n" +
             "pid=$!\n"
             "i=0\n"
             "while ! grep -q 'stored progress' " +
             root + "/stderr 2>/dev/null && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done\n" +
             "rm -f " + d + "/filler\n" + "wait $pid\n" + print + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing of the last case's: the wait below looks for what this game says.
        fs::remove(root_ / "runs.jsonl");
        fs::remove(root_ / "stderr");
        // A script file, not a quoted argument: nothing in it is expanded before it runs. The
        // mounts live in the namespace of that shell alone and go with it, whatever fails.
        std::ofstream(root_ / "case.sh") << c.script;
        const std::string out = testsupport::CommandOutput(
            "unshare -m sh " + (root_ / "case.sh").string() + " 2>/dev/null");
        const std::string err = ReadFile(root_ / "stderr");
        const auto cut = out.find_last_of('\n', out.find_last_not_of('\n'));
        ASSERT_NE(cut, std::string::npos) << out << err.substr(0, 2000);
        auto summary = testsupport::LastJsonLine(out.substr(0, cut));
        auto after = testsupport::LastJsonLine(out);
        ASSERT_TRUE(summary.contains("coins")) << out << err.substr(0, 2000);
        EXPECT_NE(err.find("playing on the stored progress"), std::string::npos) << err;
        std::ifstream records(root_ / "runs.jsonl");
        std::string first;
        ASSERT_TRUE(std::getline(records, first)) << err.substr(0, 2000);
        // A coin may be taken in the moment before the first fall starts.
        const int start = StartBalance(nlohmann::json::parse(first));
        EXPECT_GE(start, planted) << first;
        EXPECT_LE(start, planted + 5) << first;
        if (std::string(c.name) == "full") {
            // The time of leaving, written at quit, reaches the disk only by a save made after
            // room came back.
            EXPECT_NE(after.value("notifLastTime", ""), stored_.value("notifLastTime", ""));
            EXPECT_EQ(after.value("Currency", 0), summary["coins"].get<int>());
            EXPECT_EQ(after.value("TimesPlayed", 0),
                      stored_["TimesPlayed"].get<int>() + summary["plays"].get<int>());
        } else {
            EXPECT_EQ(after, stored_);
        }
    }
}

}  // namespace
}  // namespace game_test
