// Progress survives restarts of the whole game process, and the bot's play unlocks by statistics.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "support/CommandOutput.h"
#include "support/GameCommand.h"

namespace game_test {
namespace {

// The redirect drops stderr, so log lines cannot mix with the JSON on stdout.
std::string RunGame(const std::string& args) {
    return testsupport::CommandOutput(testsupport::GameCommand(args + " 2>/dev/null"));
}

// Skips trailing newlines, then cuts after the newline before the last line. For "a\n{}\n", end is
// 3 and start is 1, so the cut begins at 2; the count may run past the line, as the parser ignores
// trailing white space. Empty output makes an empty string, on which the parse throws and the test
// fails.
nlohmann::json LastJsonLine(const std::string& out) {
    auto end = out.find_last_not_of("\n");
    auto start = out.rfind('\n', end);
    return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1, end + 1));
}

TEST(ProcessRestartTest, ProgressSurvivesAndGrowsAcrossRuns) {
    std::random_device rd;
    // The random suffix keeps test runs on one machine out of each other's data.
    auto dir = std::filesystem::temp_directory_path() / ("skypaw-restart-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string data = " --data-dir " + dir.string();

    auto fresh = LastJsonLine(RunGame("--print-prefs" + data));
    EXPECT_TRUE(fresh.empty());  // nothing stored before the first run

    const std::string log = (dir / "first.log").string();
    // RunGame would throw stderr away, but here it goes to a file so that its error lines can be
    // checked.
    auto first = LastJsonLine(testsupport::CommandOutput(testsupport::GameCommand(
        "--headless --autoplay --seconds 900 --seed 5" + data + " 2>" + log)));
    EXPECT_GT(first["plays"].get<int>(), 0);
    EXPECT_GT(first["unlocks"].get<int>(), 0);
    // No publisher host is given: the house-advert feed's failed fetches are the only errors.
    EXPECT_EQ(testsupport::ErrorLinesBesideTheFeed(log), std::vector<std::string>{});
    // A separate process reads the store back, so these values must have reached the disk and
    // agree with the first run's summary.
    auto saved = LastJsonLine(RunGame("--print-prefs" + data));
    EXPECT_EQ(saved["TimesPlayed"].get<int>(), first["plays"].get<int>());
    EXPECT_EQ(saved["Highscore"].get<int>(), first["best_score"].get<int>());
    EXPECT_EQ(saved["Currency"].get<int>(), first["coins"].get<int>());
    // Unlocked by statistics: the first score item of the dog (catalogue position 2).
    EXPECT_EQ(saved["2_Unlocked"].get<int>(), 1);
    EXPECT_EQ(saved["0_Unlocked"].get<int>(), 1);

    auto second = LastJsonLine(RunGame("--headless --autoplay --seconds 120 --seed 6" + data));
    auto after = LastJsonLine(RunGame("--print-prefs" + data));
    EXPECT_EQ(after["TimesPlayed"].get<int>(),
              saved["TimesPlayed"].get<int>() + second["plays"].get<int>());
    // The second run need not beat the best, but it may never lower it.
    EXPECT_GE(after["Highscore"].get<int>(), saved["Highscore"].get<int>());
    EXPECT_EQ(after["2_Unlocked"].get<int>(), 1);
    EXPECT_EQ(after["ShopTutorial"].get<int>(), 0);
    std::filesystem::remove_all(dir);
}

TEST(ProcessRestartTest, AnInterruptedRunStillSavesItsProgress) {
    // A polite kill and a closed terminal, each stopping a game of its own; both run at once.
    struct Run {
        int signal;
        std::filesystem::path dir;
        // Filled in by posix_spawn, then used to signal and to reap the game.
        pid_t pid = 0;
    };
    std::random_device rd;
    Run runs[] = {{SIGTERM, {}}, {SIGHUP, {}}};
    for (Run& r : runs) {
        r.dir = std::filesystem::temp_directory_path() / ("skypaw-stop-" + std::to_string(rd()));
        std::filesystem::create_directories(r.dir);
        const std::string dirArg = r.dir.string();
        auto args = testsupport::GameArgv(
            {"--headless", "--autoplay", "--realtime", "--seconds", "60", "--data-dir", dirArg});
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must therefore outlive the spawn
        // call.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawn does not search PATH, so the first argument has to be a usable path to the
        // program.
        ASSERT_EQ(posix_spawn(&r.pid, argv[0], &io, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&io);
    }
    // Once the games are under way (past the boot splash), stop them.
    for (Run& r : runs)
        for (int i = 0; i < 200 && !std::filesystem::exists(r.dir / "skypaw.log"); ++i)
            usleep(20000);
    // The wait for the log takes about 4 s at most per game (200 times 20 ms). Even with these 5 s
    // the signals come near 13 s at the latest, well inside the 60 s asked for.
    usleep(5000000);
    for (Run& r : runs) kill(r.pid, r.signal);
    for (Run& r : runs) {
        SCOPED_TRACE(r.signal == SIGHUP ? "SIGHUP" : "SIGTERM");
        int status = 0;
        ASSERT_EQ(waitpid(r.pid, &status, 0), r.pid);
        // A signal left to its default action would end the process without a normal exit, so exit
        // code 0 shows that the game caught it and shut down by itself.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        auto saved = LastJsonLine(RunGame("--print-prefs --data-dir " + r.dir.string()));
        EXPECT_TRUE(saved.contains("Highscore"));
        EXPECT_TRUE(saved.contains("0_Unlocked"));
        std::filesystem::remove_all(r.dir);
    }
}

}  // namespace
}  // namespace game_test
