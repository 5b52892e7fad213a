// The game's process on either bridge: the same seed writes the same schedule and analytics.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "support/CommandOutput.h"
#include "support/GameCommand.h"

namespace jvm_test {
namespace {

namespace fs = std::filesystem;

// Runs the game as a child process with one fixed seed, once with default flags and once with the
// jvm bridge, and compares what the two runs leave behind. Run gives each its own data folder
// under root_ and returns the summary from its output; Analytics and Read then open files in that
// folder, so they have to come after the matching Run. Values that depend on real time are removed
// before comparing.
class BridgeChoiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("skypaw-bridges-" + std::to_string(rd()));
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw, so a failed cleanup cannot fail the test.
        fs::remove_all(root_, ec);
    }
    // The summary line of a headless run on a fresh data folder.
    nlohmann::json Run(const std::string& name, const std::string& flags) {
        const fs::path dir = root_ / name;
        // A hung game is ended after 120 seconds and killed 5 seconds later. Its stderr goes to a
        // file beside the data folder, which keeps it out of the output searched for JSON.
        return testsupport::LastJsonLine(testsupport::CommandOutput(
            "timeout -k 5 120 " +
            testsupport::GameCommand("--headless --autoplay --seed 5 --seconds 150 --data-dir " +
                                     dir.string() + " " + flags + " 2>" +
                                     (root_ / (name + ".err")).string())));
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The analytics lines without their wall-clock time.
    std::vector<nlohmann::json> Analytics(const std::string& name) {
        std::vector<nlohmann::json> lines;
        std::ifstream in(root_ / name / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            EXPECT_TRUE(j.contains("time"));
            // Erasing an absent key does nothing, hence the check for it just before.
            j.erase("time");
            lines.push_back(j);
        }
        return lines;
    }

    fs::path root_;
};

TEST_F(BridgeChoiceTest, OneSeedOnEitherBridgeWritesTheSameScheduleAndAnalytics) {
    auto cpp = Run("cpp", "");
    auto jvm = Run("jvm", "--bridge jvm");
    // A run without a summary has to stop here, with its stderr shown, because erase below throws
    // on a value that is not an object.
    ASSERT_TRUE(cpp.is_object()) << Read(root_ / "cpp.err");
    ASSERT_TRUE(jvm.is_object()) << Read(root_ / "jvm.err");
    for (auto* j : {&cpp, &jvm}) {
        j->erase("wall_seconds");
        j->erase("fps");
    }
    EXPECT_EQ(cpp, jvm);
    EXPECT_GT(jvm["analytics"].get<int>(), 3);
    EXPECT_EQ(jvm["reminders"], 3);
    EXPECT_EQ(jvm["errors"], 0);

    const auto a = Analytics("cpp"), b = Analytics("jvm");
    // Ties the file to the summary's count, so two equally empty files could not pass as a match.
    EXPECT_EQ(a.size(), cpp["analytics"].get<std::size_t>());
    EXPECT_EQ(a, b);

    // The schedules differ only in the moment of the quit the reminders count from.
    auto sa = nlohmann::json::parse(Read(root_ / "cpp" / "notifications.json"));
    auto sb = nlohmann::json::parse(Read(root_ / "jvm" / "notifications.json"));
    ASSERT_EQ(sa.size(), 3u);
    ASSERT_EQ(sb.size(), 3u);
    // Positive when the jvm run's triggers are later. If its first is 7 later, the other two must
    // be 7 later as well, which proves the same spacing between reminders.
    const std::int64_t shift =
        sb[0]["trigger"].get<std::int64_t>() - sa[0]["trigger"].get<std::int64_t>();
    EXPECT_LT(std::abs(shift), 600);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sb[i]["trigger"].get<std::int64_t>() - sa[i]["trigger"].get<std::int64_t>(),
                  shift);
        sa[i].erase("trigger");
        sb[i].erase("trigger");
    }
    EXPECT_EQ(sa, sb);

    // The window would say which bridge runs; a headless run says it in its log.
    EXPECT_NE(Read(root_ / "jvm" / "skypaw.log").find("Device bridge: Java plug-ins on "),
              std::string::npos);
    EXPECT_NE(Read(root_ / "cpp" / "skypaw.log").find("Device bridge: C++ plug-ins"),
              std::string::npos);
}

TEST_F(BridgeChoiceTest, AnUnknownBridgeIsRefused) {
    const std::string out =
        testsupport::CommandOutput(testsupport::GameCommand("--headless --bridge java 2>&1"));
    EXPECT_NE(out.find("--bridge needs jvm or cpp"), std::string::npos) << out;
}

}  // namespace
}  // namespace jvm_test
