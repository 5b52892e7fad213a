// The reminders agent as a player meets it: the game quits with reminders scheduled, starts the
// agent, and ends; the agent shows each reminder at its time through the session's notification
// service (a private bus and a stand-in service here), with a clock the test sets.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/GameCommand.h"
#include "support/ScopedEnv.h"
#include "support/SessionBus.h"

extern char** environ;

namespace reminders_test {
namespace {

using testsupport::FakeNotificationService;
namespace fs = std::filesystem;

constexpr std::int64_t kDay = 24 * 3600;
const std::string kFirstText =
    "Skypaw Bounce|Skypaw Bounce|It's time to jump! Come and complete "
    "your daily challenge now!";

bool WaitFor(const std::function<bool()>& done, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Standard error goes to errPath when one is given.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& errPath = "") {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, errPath.empty() ? "/dev/null" : errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &io, nullptr, args.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&io);
    return pid;
}

// The exit code, or nothing when it did not end in time (it is then killed).
std::optional<int> Finish(pid_t pid, double seconds = 60) {
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return std::nullopt;
    }
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

class ReminderAgentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (bus_.address().empty()) GTEST_SKIP() << "no dbus-daemon to start a session bus";
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("skypaw-agent-" + std::to_string(rd()));
        data_ = root_ / "data";
        fs::create_directories(data_);
        clock_ = root_ / "clock";
        Env("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        Env("SKYPAW_REMINDERS_CLOCK", clock_.string());
        // The game's wall clock is the machine's, read in UTC, as the agent's clock file is.
        Env("TZ", "UTC");
        SetClock(std::time(nullptr));
    }
    void TearDown() override {
        // Nothing outlives the test, whatever it asserted.
        for (pid_t pid : Agents()) kill(pid, SIGKILL);
        WaitFor([&] { return Agents().empty(); }, 5);
        while (!env_.empty()) env_.pop_back();  // the latest first, so the oldest value returns
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    void Env(const char* name, const std::string& value) {
        env_.push_back(std::make_unique<testsupport::ScopedEnv>(name, value));
    }
    // An agent started by the test, logging where the game has its agents log.
    pid_t StartAgent(const std::vector<std::string>& more = {}) {
        std::vector<std::string> argv = {SKYPAW_REMINDERS, "--data-dir", data_.string()};
        argv.insert(argv.end(), more.begin(), more.end());
        return Spawn(argv, (data_ / "reminders.log").string());
    }
    void Serve(bool actions) {
        service_.emplace(bus_.address(), actions);
        ASSERT_TRUE(service_->ready());
    }
    // Written whole and renamed in, as the agent watches for.
    void SetClock(std::int64_t utc) {
        std::ofstream(root_ / "clock.tmp") << utc << " 0\n";
        fs::rename(root_ / "clock.tmp", clock_);
    }
    std::optional<int> RunGame(const std::vector<std::string>& flags) {
        std::vector<std::string> given = {"--headless", "--offline", "--data-dir", data_.string()};
        given.insert(given.end(), flags.begin(), flags.end());
        auto argv = testsupport::GameArgv(given);
        return Finish(Spawn(argv));
    }
    // Agents serving this test's folder, found by their command lines.
    std::vector<pid_t> Agents() const {
        std::vector<pid_t> pids;
        DIR* proc = opendir("/proc");
        if (!proc) return pids;
        while (dirent* e = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
            if (pid <= 0) continue;
            // Read with plain calls: a process that ends meanwhile makes the read fail, which a
            // stream would throw for.
            const int fd = ::open((std::string("/proc/") + e->d_name + "/cmdline").c_str(),
                                  O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            std::string cmd;
            char buf[4096];
            for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
                cmd.append(buf, static_cast<std::size_t>(n));
            ::close(fd);
            // A zombie has no command line left, and no agent in it.
            if (cmd.rfind(SKYPAW_REMINDERS, 0) == 0 &&
                cmd.find(std::string(1, '\0') + data_.string() + '\0') != std::string::npos)
                pids.push_back(pid);
        }
        closedir(proc);
        return pids;
    }
    std::string AgentLog() const {
        std::ifstream in(data_ / "reminders.log");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    int Plans() const {
        const std::string log = AgentLog();
        int n = 0;
        for (auto at = log.find("next is due in"); at != std::string::npos;
             at = log.find("next is due in", at + 1))
            ++n;
        return n;
    }
    // Sets the clock and waits until the agent has planned from it.
    void SetClockAndWait(std::int64_t utc) {
        const int before = Plans();
        SetClock(utc);
        EXPECT_TRUE(WaitFor([&] { return Plans() > before; })) << AgentLog();
    }
    nlohmann::json Schedule() const {
        std::ifstream in(data_ / "notifications.json");
        return nlohmann::json::parse(in, nullptr, false);
    }
    void WriteSchedule(const std::string& text) {
        std::ofstream(data_ / "notifications.json") << text;
    }

    testsupport::PrivateBus bus_;
    std::optional<FakeNotificationService> service_;
    std::vector<std::unique_ptr<testsupport::ScopedEnv>> env_;
    fs::path root_, data_, clock_;
};

TEST_F(ReminderAgentTest, AReminderScheduledAtQuitArrivesAtItsTimeWithTheGameClosed) {
    Serve(false);
    const std::int64_t before = std::time(nullptr);
    ASSERT_EQ(RunGame({"--seconds", "5", "--reminders-agent"}), 0);
    const std::int64_t after = std::time(nullptr) + 1;
    ASSERT_EQ(Schedule().size(), 3u) << Schedule();
    ASSERT_TRUE(WaitFor([&] { return Plans() > 0; })) << AgentLog();
    EXPECT_EQ(Agents().size(), 1u);

    SetClockAndWait(before + kDay - 60);
    EXPECT_TRUE(service_->received().empty());

    SetClock(after + kDay);
    ASSERT_TRUE(WaitFor([&] { return service_->received().size() == 1; })) << AgentLog();
    EXPECT_EQ(service_->received()[0], kFirstText);
    EXPECT_TRUE(service_->shown()[0].actions.empty());  // this service takes no clicks
    EXPECT_EQ(Schedule().size(), 2u);

    // The clock put back by hours shows nothing again.
    SetClockAndWait(after);
    SetClockAndWait(after + kDay);
    EXPECT_EQ(service_->received().size(), 1u);

    SetClock(after + 3 * kDay);
    ASSERT_TRUE(WaitFor([&] { return service_->received().size() == 2; })) << AgentLog();
    SetClock(after + 7 * kDay);
    ASSERT_TRUE(WaitFor([&] { return service_->received().size() == 3; })) << AgentLog();
    EXPECT_EQ(service_->received()[2],
              "Skypaw Bounce|Skypaw Bounce|Your pets miss you, come and set a new highscore "
              "today!");
    // Nothing is left running once the schedule is empty.
    EXPECT_TRUE(WaitFor([&] { return Agents().empty(); })) << AgentLog();
    EXPECT_EQ(Schedule(), nlohmann::json::array());
}

TEST_F(ReminderAgentTest, AStartBeforeTheTimeCancelsTheRemindersAndTheAgentEnds) {
    Serve(false);
    const std::int64_t before = std::time(nullptr);
    ASSERT_EQ(RunGame({"--seconds", "5", "--reminders-agent"}), 0);
    ASSERT_TRUE(WaitFor([&] { return Plans() > 0; })) << AgentLog();
    SetClockAndWait(before + kDay - 60);

    // The player is back: the game's start clears the schedule while it runs, paced to the wall
    // clock so that the agent's end can be seen before the game's quit schedules anew.
    const pid_t game = Spawn(testsupport::GameArgv(
        {"--headless", "--offline", "--realtime", "--seconds", "8", "--data-dir", data_.string()}));
    ASSERT_GT(game, 0);
    EXPECT_TRUE(WaitFor([&] { return Agents().empty(); }, 30)) << AgentLog();
    EXPECT_NE(AgentLog().find("nothing left to show; stopping"), std::string::npos);
    ASSERT_EQ(Finish(game), 0);

    // That run was not asked for an agent: its reminders wait for the next quit that is.
    SetClock(before + 8 * kDay);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(service_->received().empty());
    EXPECT_TRUE(Agents().empty());
}

TEST_F(ReminderAgentTest, TwoQuitsInARowLeaveOneAgent) {
    Serve(false);
    ASSERT_EQ(RunGame({"--seconds", "5", "--reminders-agent"}), 0);
    ASSERT_EQ(RunGame({"--seconds", "5", "--reminders-agent"}), 0);
    // Whichever agent saw the second schedule goes on; the other has ended.
    EXPECT_TRUE(WaitFor([&] { return Agents().size() == 1; })) << AgentLog();
    EXPECT_EQ(Schedule().size(), 3u);
    // One started by hand leaves at once.
    EXPECT_EQ(Finish(StartAgent(), 10), 0);
    EXPECT_NE(AgentLog().find("another agent serves"), std::string::npos);
    EXPECT_EQ(Agents().size(), 1u);
}

TEST_F(ReminderAgentTest, HostileSchedulesAreLoggedAndNothingIsShownTwice) {
    Serve(false);
    const std::int64_t now = std::time(nullptr);
    std::ofstream(root_ / "real.json")
        << R"([{"id":1,"trigger":)" << now - 5 << R"(,"title":"a","contents":"b"}])";
    const struct {
        const char* name;
        std::function<void()> plant;
        int exitCode;
        const char* logged;
    } cases[] = {
        {"broken JSON", [&] { WriteSchedule("[{\"id\":1,\"trig"); }, 1, "is not a list"},
        {"huge", [&] { WriteSchedule("[" + std::string(300 * 1024, ' ') + "]"); }, 1,
         "is larger than"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo((data_ / "notifications.json").c_str(), 0644), 0); }, 1,
         "is not a regular file"},
        {"a link", [&] { fs::create_symlink(root_ / "real.json", data_ / "notifications.json"); },
         1, "is not a regular file"},
        {"long past",
         [&] { WriteSchedule(R"([{"id":1,"trigger":1000,"title":"a","contents":"b"}])"); }, 0,
         "too long ago to show"},
        {"far ahead",
         [&] {
             WriteSchedule(R"([{"id":1,"trigger":)" + std::to_string(now + 5000 * kDay) +
                           R"(,"title":"a","contents":"b"}])");
         },
         0, "too far ahead to wait for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data_);
        fs::create_directories(data_);
        c.plant();
        EXPECT_EQ(Finish(StartAgent(), 10), c.exitCode) << AgentLog();
        EXPECT_NE(AgentLog().find(c.logged), std::string::npos) << AgentLog();
    }
    EXPECT_TRUE(service_->received().empty());

    // A reminder due now is shown by the first agent and taken off, so a second shows nothing.
    fs::remove_all(data_);
    fs::create_directories(data_);
    fs::copy_file(root_ / "real.json", data_ / "notifications.json");
    EXPECT_EQ(Finish(StartAgent(), 10), 0) << AgentLog();
    EXPECT_EQ(Finish(StartAgent(), 10), 0) << AgentLog();
    EXPECT_EQ(service_->received(), std::vector<std::string>{"Skypaw Bounce|a|b"});

    // Thousands of repeating reminders due at once, in a file just under the reading cap: one
    // notice, and a schedule written back that the next agent reads (each repeat's next time lies
    // past the horizon, so both agents end).
    fs::remove_all(data_);
    fs::create_directories(data_);
    nlohmann::json flood = nlohmann::json::array();
    for (int i = 0; i < 2500; ++i)
        flood.push_back({{"id", i},
                         {"trigger", now - 50 - i},
                         {"repeatHours", 500 * 24},
                         {"title", "Skypaw Bounce"},
                         {"contents", "Come back"}});
    const std::string text = flood.dump();
    ASSERT_LT(text.size(), 256u * 1024);
    WriteSchedule(text);
    EXPECT_EQ(Finish(StartAgent(), 10), 0) << AgentLog();
    EXPECT_EQ(service_->received().size(), 2u);
    EXPECT_LE(fs::file_size(data_ / "notifications.json"), 256u * 1024);
    EXPECT_EQ(Schedule().size(), 2500u);
    EXPECT_EQ(Finish(StartAgent(), 10), 0) << AgentLog();
    EXPECT_EQ(service_->received().size(), 2u);
}

TEST_F(ReminderAgentTest, AClickedReminderStartsTheGameWhereTheServiceTakesClicks) {
    Serve(true);
    const auto marker = root_ / "game-started";
    WriteSchedule(R"([{"id":1,"trigger":)" + std::to_string(std::time(nullptr) - 5) +
                  R"(,"title":"Skypaw Bounce","contents":"Come back"}])");
    const pid_t agent = StartAgent({"--game", "/usr/bin/touch", "--", marker.string()});
    ASSERT_TRUE(WaitFor([&] { return service_->shown().size() == 1; })) << AgentLog();
    EXPECT_EQ(service_->shown()[0].actions, (std::vector<std::string>{"default", "Play"}));
    // The agent stays for the click; the schedule is already empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Agents().size(), 1u);
    service_->Click(service_->shown()[0].id);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(marker); })) << AgentLog();
    EXPECT_EQ(Finish(agent, 10), 0) << AgentLog();
}

// The agent's log says what became of each reminder it showed where the service tells: clicked
// (above), closed, or let expire unseen.
TEST_F(ReminderAgentTest, WhatBecameOfAShownReminderIsLogged) {
    Serve(true);
    const struct {
        const char* name;
        std::uint32_t reason;
        const char* logged;
    } cases[] = {{"closed", 2, "Reminders: reminder 1 was closed"},
                 {"expired", 1, "Reminders: reminder 1 expired unseen"}};
    std::size_t shown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t now = std::time(nullptr);
        SetClock(now);
        WriteSchedule(R"([{"id":1,"trigger":)" + std::to_string(now - 5) +
                      R"(,"title":"Skypaw Bounce","contents":"Come back"}])");
        // With a game to start, the agent stays to hear what becomes of what it showed.
        const pid_t agent = StartAgent({"--game", "/bin/true"});
        ASSERT_TRUE(WaitFor([&] { return service_->shown().size() == shown + 1; })) << AgentLog();
        service_->Close(service_->shown()[shown].id, c.reason);
        ++shown;
        EXPECT_TRUE(WaitFor([&] { return AgentLog().find(c.logged) != std::string::npos; }))
            << AgentLog();
        EXPECT_EQ(Finish(agent, 10), 0) << AgentLog();
    }
}

TEST_F(ReminderAgentTest, AReminderDueWithNoSessionBusWaitsForOne) {
    const auto socket = root_ / "bus";
    Env("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.string());
    const std::int64_t now = std::time(nullptr);
    WriteSchedule(R"([{"id":1,"trigger":)" + std::to_string(now - 5) +
                  R"(,"title":"Skypaw Bounce","contents":"Come back"}])");
    const pid_t agent = StartAgent();
    ASSERT_TRUE(WaitFor([&] { return AgentLog().find("cannot be shown") != std::string::npos; }))
        << AgentLog();
    EXPECT_EQ(Schedule().size(), 1u);  // kept for a bus to show it on

    testsupport::PrivateBus back(socket.string());
    ASSERT_FALSE(back.address().empty());
    FakeNotificationService service(back.address(), false);
    ASSERT_TRUE(service.ready());
    SetClock(now + 61);  // the next try
    ASSERT_TRUE(WaitFor([&] { return service.received().size() == 1; })) << AgentLog();
    EXPECT_EQ(service.received()[0], "Skypaw Bounce|Skypaw Bounce|Come back");
    EXPECT_EQ(Finish(agent, 10), 0) << AgentLog();
}

// A reminder's time is the device's local time: the agent turns it into the machine's UTC clock
// in UTC, in a zone behind it and in one ahead of it whose summer time holds in January.
TEST_F(ReminderAgentTest, WithTheMachinesClockAReminderComesAtItsTime) {
    Serve(false);
    Env("SKYPAW_REMINDERS_CLOCK", "");
    std::size_t shown = 0;
    for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "AEST-10AEDT,M10.1.0,M4.1.0/3"}) {
        SCOPED_TRACE(zone);
        Env("TZ", zone);
        ::tzset();
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ASSERT_NE(::localtime_r(&now, &local), nullptr);
        const std::int64_t due = now + 2;
        WriteSchedule(R"([{"id":1,"trigger":)" + std::to_string(due + local.tm_gmtoff) +
                      R"(,"title":"Skypaw Bounce","contents":"Come back"}])");
        const pid_t agent = StartAgent();
        ASSERT_TRUE(WaitFor([&] { return service_->received().size() == shown + 1; }))
            << AgentLog();
        ++shown;
        // The precise clock, as the agent's timer: time() reads a coarse one that may still show
        // the second before for a few milliseconds after the timer has fired.
        const auto at = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        EXPECT_GE(at, due);
        EXPECT_LE(at, due + 3);
        EXPECT_EQ(Finish(agent, 10), 0) << AgentLog();
    }
    ::tzset();
}

}  // namespace
}  // namespace reminders_test
