// The reminders file shared by the game and the reminders agent: which reminders a given moment
// shows, files that are no schedule, and writers that meet on the same file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineLog.h"
#include "platform/javabridge/ReminderSchedule.h"
#include "platform/posix/PosixFileSystem.h"

namespace platform_test {
namespace {

using platform::ReminderSchedule;
using List = ReminderSchedule::List;

class ReminderScheduleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("skypaw-schedule-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        sink_ = engine::EngineLog::AddSink(
            [this](engine::LogLevel, const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        engine::EngineLog::RemoveSink(sink_);
        std::filesystem::remove_all(dir_);
    }
    platform::PosixFileSystem files_;
    std::filesystem::path dir_;
    std::vector<std::string> log_;
    int sink_ = 0;
};

ReminderSchedule::Reminder Once(int id, std::int64_t trigger) {
    return {id, trigger, 0, "T", "text " + std::to_string(id)};
}

std::vector<int> Ids(const List& l) {
    std::vector<int> ids;
    for (const auto& r : l) ids.push_back(r.id);
    return ids;
}

TEST_F(ReminderScheduleTest, AMomentShowsOneNoticeAndDropsWhatItOutdates) {
    constexpr std::int64_t day = 24 * 3600;
    const std::int64_t t0 = 1'800'000'000;
    const List quit = {Once(1, t0 + day), Once(2, t0 + 3 * day), Once(3, t0 + 7 * day)};
    const struct {
        const char* name;
        List list;
        std::int64_t now;
        std::vector<int> shown, left;
    } cases[] = {
        {"before the first", quit, t0 + day - 1, {}, {1, 2, 3}},
        {"at the first", quit, t0 + day, {1}, {2, 3}},
        // Back from a suspend of four days: the latest due is shown, the older one dropped.
        {"past two", quit, t0 + 4 * day, {2}, {3}},
        {"past all three", quit, t0 + 10 * day, {3}, {}},
        {"past all three by weeks", quit, t0 + 30 * day, {}, {}},
        {"far too late", {Once(1, t0)}, t0 + ReminderSchedule::kStaleSeconds + 1, {}, {}},
        {"just late enough", {Once(1, t0)}, t0 + ReminderSchedule::kStaleSeconds, {1}, {}},
        {"from 1970", {Once(4, 0)}, t0, {}, {}},
        {"a repeat moves on", {{5, t0, 24, "R", "again"}}, t0 + 2 * day + 5, {5}, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        List list = c.list;
        EXPECT_EQ(Ids(ReminderSchedule::TakeDue(list, c.now)), c.shown);
        EXPECT_EQ(Ids(list), c.left);
        // The same moment again shows nothing more.
        EXPECT_TRUE(ReminderSchedule::TakeDue(list, c.now).empty());
    }
    List repeat = {{5, t0, 24, "R", "again"}};
    ReminderSchedule::TakeDue(repeat, t0 + 2 * day + 5);
    EXPECT_EQ(repeat[0].trigger, t0 + 3 * day);
}

// Thousands due at one moment, as a schedule someone else wrote may hold: one notice, a log of a
// few lines, and a schedule written back that the next reading takes.
TEST_F(ReminderScheduleTest, AFloodDueAtOnceShowsOneNoticeAndIsWrittenBackReadable) {
    constexpr std::int64_t day = 24 * 3600;
    const std::int64_t now = 1'800'000'000;
    List flood;
    for (int i = 0; i < 2500; ++i)
        flood.push_back(
            {i, now - 5 * day - 100 - i, 24, "Skypaw Bounce", "Come back " + std::to_string(i)});
    flood.push_back(Once(9000, now - 30));  // the one due last
    flood.push_back(Once(9001, now - 40));
    List list = flood;
    log_.clear();
    EXPECT_EQ(Ids(ReminderSchedule::TakeDue(list, now)), std::vector<int>{9000});
    EXPECT_EQ(list.size(), 2500u);  // the one-offs are gone, the repeats move on
    for (const auto& r : list) ASSERT_GT(r.trigger, now) << r.id;
    EXPECT_LE(log_.size(), 10u);
    // A repeat due last is the one shown, once.
    List repeats(flood.begin(), flood.begin() + 3);
    repeats[1].trigger = now - 1;
    EXPECT_EQ(Ids(ReminderSchedule::TakeDue(repeats, now)), std::vector<int>{1});
    EXPECT_TRUE(ReminderSchedule::TakeDue(repeats, now).empty());

    ReminderSchedule schedule(files_, dir_.string());
    std::string problem;
    ASSERT_TRUE(schedule.Write(list, problem)) << problem;
    EXPECT_LE(static_cast<std::int64_t>(std::filesystem::file_size(dir_ / ReminderSchedule::kFile)),
              ReminderSchedule::kMaxFileBytes);
    auto read = schedule.Read(problem);
    ASSERT_TRUE(read.has_value()) << problem;
    EXPECT_EQ(*read, list);
    // What no layout fits under the reading cap is not written; the schedule there stands.
    List huge = list;
    for (auto& r : huge) r.contents = std::string(200, 'x');
    problem.clear();
    EXPECT_FALSE(schedule.Write(huge, problem));
    EXPECT_NE(problem.find("more than"), std::string::npos) << problem;
    read = schedule.Read(problem);
    ASSERT_TRUE(read.has_value()) << problem;
    EXPECT_EQ(*read, list);
}

TEST_F(ReminderScheduleTest, WhatIsNoScheduleIsRefusedWithItsReason) {
    ReminderSchedule schedule(files_, dir_.string());
    const auto file = dir_ / ReminderSchedule::kFile;
    std::ofstream(dir_ / "elsewhere.json")
        << R"([{"id":1,"trigger":5,"title":"a","contents":"b"}])";
    const struct {
        const char* name;
        std::function<void()> plant;
        const char* reason;
        bool replaced;
    } cases[] = {
        {"broken JSON", [&] { std::ofstream(file) << "[{\"id\":1,"; }, "is not a list", true},
        {"an object", [&] { std::ofstream(file) << "{\"id\":1}"; }, "is not a list", true},
        {"huge",
         [&] {
             std::ofstream(file) << "[" << std::string(ReminderSchedule::kMaxFileBytes, ' ') << "]";
         },
         "is larger than", true},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "is not a regular file",
         true},
        {"a link", [&] { std::filesystem::create_symlink(dir_ / "elsewhere.json", file); },
         "is not a regular file", true},
        // A folder is not ours to remove: the write fails and says why.
        {"a folder", [&] { std::filesystem::create_directory(file); }, "is not a regular file",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file);
        c.plant();
        std::string problem;
        EXPECT_FALSE(schedule.Read(problem).has_value());
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
        // A write replaces whatever was planted, and the link's target is left alone.
        problem.clear();
        EXPECT_EQ(schedule.Write({Once(9, 10)}, problem), c.replaced);
        EXPECT_EQ(problem.empty(), c.replaced) << problem;
        if (!c.replaced) continue;
        auto read = schedule.Read(problem);
        ASSERT_TRUE(read.has_value()) << problem;
        EXPECT_EQ(Ids(*read), std::vector<int>{9});
    }
    std::ifstream kept(dir_ / "elsewhere.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}),
              R"([{"id":1,"trigger":5,"title":"a","contents":"b"}])");
    // Nothing there is no reminder at all, and no complaint.
    std::filesystem::remove(file);
    std::string problem;
    auto none = schedule.Read(problem);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    // Times no clock reaches are left out, as damaged entries are.
    std::ofstream(file) << R"([{"id":1,"trigger":-9223372036854775807,"title":"a","contents":"b"},
                               {"id":2,"trigger":7,"title":"a","contents":"b"}])";
    EXPECT_EQ(Ids(*schedule.Read(problem)), std::vector<int>{2});
    // Ids are unique in a schedule: of two entries with one id the later is kept, in its place.
    std::ofstream(file) << R"([{"id":3,"trigger":7,"title":"a","contents":"first"},
                               {"id":4,"trigger":8,"title":"a","contents":"other"},
                               {"id":3,"trigger":9,"title":"a","contents":"second"}])";
    auto twice = schedule.Read(problem);
    ASSERT_TRUE(twice.has_value()) << problem;
    EXPECT_EQ(Ids(*twice), (std::vector<int>{4, 3}));
    EXPECT_EQ(twice->back().contents, "second");
}

TEST_F(ReminderScheduleTest, WritersThatMeetOnTheFileLoseNothing) {
    // Two processes' worth of writers, each adding its own reminders one at a time; without the
    // lock, one's read-then-write undoes the other's.
    constexpr int kEach = 40;
    auto writer = [&](int first) {
        ReminderSchedule schedule(files_, dir_.string());
        for (int i = 0; i < kEach; ++i) {
            List list;
            std::string problem;
            EXPECT_TRUE(schedule.Update(
                list,
                [&](List& l) {
                    l.push_back(Once(first + i, 100 + i));
                    return true;
                },
                problem))
                << problem;
        }
    };
    std::thread a(writer, 0), b(writer, 1000);
    a.join();
    b.join();
    std::string problem;
    auto read = ReminderSchedule(files_, dir_.string()).Read(problem);
    ASSERT_TRUE(read.has_value()) << problem;
    EXPECT_EQ(read->size(), 2u * kEach);
    // No temporary file is left beside it.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{ReminderSchedule::kFile, ReminderSchedule::kLockFile}));
}

}  // namespace
}  // namespace platform_test
