// The desktop hands links to its opener as one argument, with no shell between.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "platform/desktop/DesktopSystem.h"
#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

class DesktopSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("skypaw-opener-" + std::to_string(rd()));
        fs::create_directories(dir_);
        path_.Set(dir_.string());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // An opener that writes what it was given, one argument per line, where the test can read it.
    // Only shell built-ins: the search path holds nothing else.
    void InstallOpener() {
        auto opener = dir_ / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                              << (dir_ / "given").string() << "\"\n";
        fs::permissions(opener, fs::perms::owner_all);
    }
    std::string Given() {
        std::string text;
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(dir_ / "given");
            std::stringstream s;
            s << in.rdbuf();
            text = s.str();
            if (!text.empty() && text.back() == '\n') break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

    fs::path dir_;
    testsupport::ScopedEnv path_{"PATH"};
};

TEST_F(DesktopSystemTest, TheLinkReachesTheOpenerWholeAndUnread) {
    InstallOpener();
    const std::string link = "https://example.com/a b?x=1;touch pwned&y=$(id)`id`";
    platform::DesktopSystem os;
    ASSERT_TRUE(os.OpenLink(link));
    // A shell would have split it at the space and the semicolon and run the substitutions.
    EXPECT_EQ(Given(), link + "\n");
}

TEST_F(DesktopSystemTest, WithoutAnOpenerTheLinkIsNotOpened) {
    platform::DesktopSystem os;
    EXPECT_FALSE(os.OpenLink("https://example.com/"));
}

}  // namespace
