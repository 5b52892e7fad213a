// The skypaw command line as a player or a tester uses it: refused flags, and --print-prefs on odd
// saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/FalseWarnings.h"
#include "engine/PreferenceStore.h"
#include "platform/posix/SqliteKeyValueStore.h"
#include "support/GameCommand.h"

namespace game_test {
namespace {

// The exit code stays -1 if the game could not be started or was ended by a signal, which matches
// none of the codes the tests expect.
struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// Runs the game to its end; a run that hangs is ended after a minute (exit code 124).
Outcome RunGame(const std::string& args) {
    Outcome o;
    // Together with the process id this gives each run its own error file, even when several test
    // processes share the temporary folder.
    static int runs = 0;
    const std::string errPath =
        (std::filesystem::temp_directory_path() /
         ("skypaw-cli-err-" + std::to_string(::getpid()) + "-" + std::to_string(++runs)))
            .string();
    // A run that ignores the first signal is killed five seconds later. The pipe carries standard
    // output only, so errors go to a file and the two can be checked apart.
    std::string cmd = "timeout -k 5 60 " + testsupport::GameCommand(args + " 2>" + errPath);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return o;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) o.out += buf.data();
    // Output is read to its end before this wait, so the game cannot block on a full pipe. Once it
    // returns, the error file is complete too.
    int status = pclose(p);
    if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
    std::ifstream err(errPath);
    o.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    std::filesystem::remove(errPath);
    return o;
}

// Every file under a folder with its size and last change, to see that a command wrote nothing.
std::map<std::string, std::string> Listing(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    // Errors end the walk instead of throwing, so a folder that cannot be read gives a short or
    // empty listing.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::end(it); it.increment(ec)) {
        // Folders are listed as well, so one that a command creates shows up even when it is
        // empty.
        std::string what = it->is_regular_file() ? std::to_string(it->file_size()) : "other";
        SKYPAW_FALSE_RESTRICT_WARNING_OFF
        what += " " + std::to_string(it->last_write_time().time_since_epoch().count());
        SKYPAW_FALSE_RESTRICT_WARNING_ON
        files[it->path().string()] = what;
    }
    // Sorted by path, so two listings compare equal whatever order the file system returns.
    return files;
}

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run side by side out of each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("skypaw-cli-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    // Links are removed as links, without following them to their targets.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(CommandLineTest, NumbersThatDoNotFitOrAreNotFiniteAreRefused) {
    // Twenty nines are about 1e20, beyond the 1.8e19 that 64 unsigned bits can hold, and 1e999 is
    // beyond a double. The rest are infinite, not a number, negative, followed by stray text,
    // unknown, or window sizes with a side missing, out of range or one too many.
    for (const char* flags :
         {"--frames 99999999999999999999", "--seed 99999999999999999999", "--seed -1",
          "--seconds inf", "--seconds nan", "--seconds 1e999", "--frames 12x", "--no-such-flag",
          "--window 540", "--window 540x", "--window x960", "--window 100x960",
          "--window 540x99999", "--window 540x960x2"}) {
        SCOPED_TRACE(flags);
        // Code 2 means the command line was refused; trouble with the data folder gives 1 in the
        // tests below.
        EXPECT_EQ(RunGame(std::string("--headless ") + flags).exitCode, 2);
    }
}

TEST_F(CommandLineTest, PrintPrefsShowsAStoredTextThatIsNotUtf8) {
    {
        // The inner block closes the store before the game opens the same database.
        engine::PreferenceStore store(
            platform::SqliteKeyValueStore::Open((dir_ / "prefs.db").string()));
        // In UTF-8 the byte E9 opens a three-byte sequence, which the following '<' cannot
        // continue, so the text is invalid at that one byte.
        store.SetString("Feed", std::string("<ad>\xE9</ad>"));
        store.SetInt("Currency", 12);
        ASSERT_TRUE(store.Save());
    }
    auto o = RunGame("--print-prefs --data-dir " + dir_.string());
    ASSERT_EQ(o.exitCode, 0);
    auto j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j["Currency"], 12);
    EXPECT_EQ(j["Feed"], "<ad>\xEF\xBF\xBD</ad>");  // the stray byte shows as U+FFFD
}

// The progress in the order of the game's table of saved keys, the items' ownership by their
// position, then the rest by key.
TEST_F(CommandLineTest, PrintPrefsListsTheProgressInTheTablesOrder) {
    {
        engine::PreferenceStore store(
            platform::SqliteKeyValueStore::Open((dir_ / "prefs.db").string()));
        // Stored out of order on purpose of the check: sorting by text would put 10_Unlocked
        // before 2_Unlocked, while by position 2 comes first. A_Unlocked has no number, so it
        // falls among the remaining keys.
        for (const char* key : {"hasRated", "10_Unlocked", "Currency", "A_Unlocked", "2_Unlocked",
                                "Highscore", "TimeOfLastAdvertUpdate"})
            store.SetInt(key, 1);
        ASSERT_TRUE(store.Save());
    }
    auto o = RunGame("--print-prefs --data-dir " + dir_.string());
    ASSERT_EQ(o.exitCode, 0);
    std::vector<std::string> order;
    // The ordered kind of JSON keeps the keys as printed, where the plain one would sort them and
    // hide a wrong order. It has a name because the loop below refers into it.
    const auto printed = nlohmann::ordered_json::parse(o.out);
    for (auto& [key, value] : printed.items()) order.push_back(key);
    EXPECT_EQ(order,
              (std::vector<std::string>{"Highscore", "Currency", "hasRated", "2_Unlocked",
                                        "10_Unlocked", "A_Unlocked", "TimeOfLastAdvertUpdate"}));
}

TEST_F(CommandLineTest, AnUnusableDataFolderIsAnErrorNotACrash) {
    std::ofstream(dir_ / "file") << "x";
    // A path below a regular file can never become a folder, whatever rights the user running the
    // test has.
    const std::string bad = " --data-dir " + (dir_ / "file" / "data").string();
    EXPECT_EQ(RunGame("--print-prefs" + bad).exitCode, 1);
    EXPECT_EQ(RunGame("--headless --frames 1" + bad).exitCode, 1);
}

TEST_F(CommandLineTest, AKeysFileThatIsMissingOrNotJsonIsRefused) {
    // Cut off in the middle of an object, so the file can be read but not parsed.
    std::ofstream(dir_ / "cut.json") << "{\"Publisher\": {";
    // An empty object is enough to start: single keys may be absent, but the file itself must be
    // there and be JSON.
    std::ofstream(dir_ / "good.json") << "{}";
    const struct {
        const char* file;
        int exitCode;
    } cases[] = {{"none.json", 2}, {"cut.json", 2}, {"good.json", 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.file);
        auto o = RunGame("--headless --frames 1 --data-dir " + (dir_ / "data").string() +
                         " --keys " + (dir_ / c.file).string());
        EXPECT_EQ(o.exitCode, c.exitCode);
        if (c.exitCode != 0) {
            // The message has to name the file, so the user can tell which argument was at fault.
            EXPECT_NE(o.err.find(c.file), std::string::npos) << o.err;
        }
    }
}

TEST_F(CommandLineTest, APlayerFileThatCannotBeUsedIsRefusedNamingWhy) {
    std::ofstream(dir_ / "good.json") << R"({"mistake_rate": 0.3, "reaction_frames": 4})";
    std::ofstream(dir_ / "range.json") << R"({"respawn_rate": 1.5})";
    std::ofstream(dir_ / "typo.json") << R"({"mistake": 0.3})";
    std::ofstream(dir_ / "list.json") << "[0.3]";
    // Each refused file fails at a different step: reading it, the range of a value, the name of a
    // setting, and the kind of the top-level value. A misspelt name is an error, so it cannot
    // quietly leave the default in force.
    const struct {
        const char* file;
        int exitCode;
        const char* why;
    } cases[] = {{"good.json", 0, ""},
                 {"none.json", 2, "cannot read"},
                 {"range.json", 2, "'respawn_rate' must be a number from 0 to 1"},
                 {"typo.json", 2, "unknown setting 'mistake'"},
                 {"list.json", 2, "not a JSON object"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.file);
        auto o = RunGame("--headless --autoplay --frames 1 --data-dir " + (dir_ / "data").string() +
                         " --player " + (dir_ / c.file).string());
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_NE(o.err.find(c.why), std::string::npos) << o.err;
    }
}

TEST_F(CommandLineTest, PrintPrefsWritesNothing) {
    const auto store = dir_ / "saved";
    std::filesystem::create_directories(store);
    {
        engine::PreferenceStore prefs(
            platform::SqliteKeyValueStore::Open((store / "prefs.db").string()));
        prefs.SetInt("Currency", 12);
        ASSERT_TRUE(prefs.Save());
    }
    const auto damaged = dir_ / "damaged";
    std::filesystem::create_directories(damaged);
    // Three thousand bytes of plain text that are no database, so opening has to fail without
    // replacing or repairing the file.
    std::ofstream(damaged / "prefs.db") << std::string(3000, 'x');
    const auto folder = dir_ / "folder";
    std::filesystem::create_directories(folder / "prefs.db");
    // A folder that does not exist counts as an empty save and succeeds, while a database that is
    // there but unusable is an error.
    const struct {
        std::filesystem::path data;
        int exitCode;
        const char* printed;
    } cases[] = {{dir_ / "absent", 0, "{}"},
                 {store, 0, "{\"Currency\":12}"},
                 {damaged, 1, ""},
                 {folder, 1, ""}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.data.string());
        // Taken over the whole test folder, so creating the absent data folder or leaving SQLite
        // side files next to a database would show in the comparison afterwards.
        auto before = Listing(dir_);
        auto o = RunGame("--print-prefs --data-dir " + c.data.string());
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_EQ(o.out, c.exitCode == 0 ? std::string(c.printed) + "\n" : "");
        if (c.exitCode != 0) {
            EXPECT_NE(o.err.find((c.data / "prefs.db").string()), std::string::npos) << o.err;
        }
        EXPECT_EQ(Listing(dir_), before);
    }
}

TEST_F(CommandLineTest, ASecondCopyOnTheSameDataFolderIsTurnedAway) {
    const std::string data = " --data-dir " + (dir_ / "data").string();
    // The first copy runs in the background for up to a minute, until it is stopped.
    FILE* first = popen(("exec " + testsupport::GameCommand("--headless --realtime --seconds 60" +
                                                            data + " 2>/dev/null & echo $!"))
                            .c_str(),
                        "r");
    ASSERT_NE(first, nullptr);
    char pidText[32] = {};
    // The shell prints the id of the background process. Because of the exec, that is the command
    // itself and not a shell around it, so the signal sent later reaches the right process.
    ASSERT_NE(std::fgets(pidText, sizeof pidText, first), nullptr);
    // This waits for the shell only, which ends right after printing; the first game runs on.
    pclose(first);
    const pid_t pid = static_cast<pid_t>(std::atol(pidText));
    // The log file serves as the sign that the first copy has taken up the folder. Starting the
    // second sooner could let it get there first. The wait is at most 500 times 10 ms, or five
    // seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(dir_ / "data" / "skypaw.log"); ++i)
        usleep(10000);

    auto second = RunGame("--headless --frames 1" + data);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
    EXPECT_EQ(second.out, "");  // it never ran, so it has no summary either
    ::kill(pid, SIGTERM);
    // Signal 0 delivers nothing and only asks whether the process still exists. The last run needs
    // it gone, and gets up to ten seconds for that.
    for (int i = 0; i < 1000 && ::kill(pid, 0) == 0; ++i) usleep(10000);
    // Once the first has gone, the folder is free again.
    EXPECT_EQ(RunGame("--headless --frames 1" + data).exitCode, 0);
}

TEST_F(CommandLineTest, ALogFileThatIsNotARegularFileIsRefusedWithoutHanging) {
    // With a reader the pipe opens at once, so only the kind of what was opened can refuse it.
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader ? "a pipe with a reader" : "a pipe with no reader");
        const auto data = dir_ / (withReader ? "read" : "unread");
        std::filesystem::create_directories(data);
        const auto log = data / "skypaw.log";
        ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
        // Opened without blocking, since a plain open for reading would wait here for a writer
        // that has not started yet.
        const int reader = withReader ? ::open(log.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        auto o = RunGame("--headless --frames 5 --data-dir " + data.string());
        if (reader >= 0) ::close(reader);
        // A game stuck on opening the pipe would be ended by the time limit and give 124. Zero
        // shows that it plays on without its log file.
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_NE(o.err.find("skypaw.log is not a regular file"), std::string::npos) << o.err;
    }
}

TEST_F(CommandLineTest, AStoreThatCannotBeOpenedIsReportedAndPlayGoesOn) {
    // A side file that is not a regular file is set aside by the game, which then saves as usual;
    // the database itself is left where it is.
    const struct {
        const char* name;
        const char* blocked;
        // The code of --print-prefs after the game has run: 0 where the game could clear the way
        // and save, 1 where the database itself is still blocked.
        int printExitCode;
    } cases[] = {{"database-a-folder", "prefs.db", 1},
                 {"journal-a-folder", "prefs.db-wal", 0},
                 {"database-a-pipe", "", 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = dir_ / c.name;
        std::filesystem::create_directories(data);
        // A case that names a file gets a folder in its place; otherwise a pipe stands where the
        // database should be.
        if (*c.blocked)
            std::filesystem::create_directories(data / c.blocked);
        else
            ASSERT_EQ(::mkfifo((data / "prefs.db").c_str(), 0644), 0);
        auto run = RunGame("--headless --autoplay --seconds 30 --data-dir " + data.string());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.err.find("is not a regular file"), std::string::npos) << run.err;
        // Has to come after the run, because it checks what that run left behind.
        auto print = RunGame("--print-prefs --data-dir " + data.string());
        EXPECT_EQ(print.exitCode, c.printExitCode);
        if (c.printExitCode != 0) {
            EXPECT_NE(print.err.find("is not a regular file"), std::string::npos) << print.err;
        } else {
            // Finding the play count proves that the run really saved, beyond merely exiting well.
            EXPECT_NE(print.out.find("\"TimesPlayed\""), std::string::npos) << print.out;
        }
    }
}

// A data folder moved to another disk and left behind as a link is played in, and what writes
// killed games left half done (temporary names never renamed into place) is cleared at start.
TEST_F(CommandLineTest, ADataFolderThatIsALinkIsPlayedInAndLeftoverWritesAreCleared) {
    const auto disk = dir_ / "disk" / "skypaw";
    std::filesystem::create_directories(disk / "HouseAds");
    std::filesystem::create_directory_symlink(disk, dir_ / "data");
    // Gives the id of a process that has already ended and been waited for, so the leftovers carry
    // the mark of a writer that is gone.
    const pid_t ended = [] {
        const pid_t child = ::fork();
        // Leaves at once, without running the exit handlers or flushing the buffers the child
        // copied from the test process.
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    // For a process id of 4321 the first leftover is notifications.json.part4321-0. One of the
    // three lies in a subfolder, so clearing the top level alone is not enough.
    const std::string part = ".part" + std::to_string(ended) + "-";
    const std::vector<std::filesystem::path> leftovers = {
        disk / ("notifications.json" + part + "0"), disk / ("notifications.json" + part + "1"),
        disk / "HouseAds" / ("advertCache.xml" + part + "2")};
    for (const auto& p : leftovers) std::ofstream(p) << "half";
    auto run = RunGame("--headless --seconds 5 --data-dir " + (dir_ / "data").string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(disk / "prefs.db"));
    // The save must go through the link to the other folder; replacing the link with a real folder
    // would split the player's data in two.
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "data"));
    for (const auto& p : leftovers) EXPECT_FALSE(std::filesystem::exists(p)) << p;
}

}  // namespace
}  // namespace game_test
