// The skypaw command line as a player or a tester uses it: refused flags, and --print-prefs on odd saves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/PreferenceStore.h"

namespace game_test {
namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
};

Outcome RunGame(const std::string& args) {
    Outcome o;
    std::string cmd = std::string(SKYPAW_BINARY) + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return o;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) o.out += buf.data();
    int status = pclose(p);
    if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
    return o;
}

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("skypaw-cli-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(CommandLineTest, NumbersThatDoNotFitOrAreNotFiniteAreRefused) {
    for (const char* flags : {"--frames 99999999999999999999", "--seed 99999999999999999999", "--seed -1",
                              "--seconds inf", "--seconds nan", "--seconds 1e999", "--frames 12x",
                              "--no-such-flag"}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(RunGame(std::string("--headless ") + flags).exitCode, 2);
    }
}

TEST_F(CommandLineTest, PrintPrefsShowsAStoredTextThatIsNotUtf8) {
    {
        engine::PreferenceStore store((dir_ / "prefs.db").string());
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

TEST_F(CommandLineTest, AnUnusableDataFolderIsAnErrorNotACrash) {
    std::ofstream(dir_ / "file") << "x";
    const std::string bad = " --data-dir " + (dir_ / "file" / "data").string();
    EXPECT_EQ(RunGame("--print-prefs" + bad).exitCode, 1);
    EXPECT_EQ(RunGame("--headless --frames 1" + bad).exitCode, 1);
}

}  // namespace
}  // namespace game_test
