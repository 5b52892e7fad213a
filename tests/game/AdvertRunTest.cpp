// A headless autoplay run of the game's own process with the region host answering "outside":
// interstitials come at the countdown's pace, rewarded videos respawn and pay, and the device
// bridge leaves its files in the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/CommandOutput.h"
#include "support/EngineFixture.h"
#include "support/GameCommand.h"
#include "support/TestHttpServer.h"

namespace game_test {
namespace {

class AdvertRunTest : public testing_support::EngineFixture {
  protected:
    testsupport::TestHttpServer server_;
};

TEST_F(AdvertRunTest, AnAutoplayRunOutsideTheAreaShowsAndPaysAdverts) {
    server_.Get("/getconfig/pubvendors", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"is_request_in_eea_or_unknown":false})", "application/json");
    });
    // The rest of the publisher host: house adverts for the menu and death screen, no more games.
    server_.Get("/ads/true", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"(<adverts><ad slotid="menu" updatetime="1" active="0"/>)"
                        R"(<ad slotid="gameover" updatetime="1" active="0"/></adverts>)",
                        "text/xml");
    });
    server_.Get("/ad/68.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"slots":[]})", "application/json");
    });
    ASSERT_TRUE(server_.Start());
    UsePublisherHost(server_.url(""));
    const auto data = dataDir_ / "game";
    const double seconds = 600;
    const std::string cmd = testsupport::GameCommand(
        "--headless --autoplay --seed 1 --seconds " + std::to_string(static_cast<int>(seconds)) +
        " --data-dir " + data.string() + " --keys " + keysPath() + " 2>" +
        (dataDir_ / "run.log").string());
    const nlohmann::json s = testsupport::LastJsonLine(testsupport::CommandOutput(cmd));
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["adverts_allowed"], true);
    // The menu's house-advert display is enabled as soon as the region answers, before the feed
    // has arrived, and says its slot is empty; nothing else is an error.
    std::ifstream log(dataDir_ / "run.log");
    for (std::string line; std::getline(log, line);) {
        if (line.find("[error]") != std::string::npos) {
            EXPECT_NE(line.find("BQHouseAdSlot: Advert list was empty"), std::string::npos) << line;
        }
    }

    // One interstitial at most per countdown: armed 5 s before a 60-second countdown ends.
    const int interstitials = s["interstitials"];
    EXPECT_GT(interstitials, 0);
    EXPECT_LE(interstitials, 1 + static_cast<int>(seconds / 55));
    EXPECT_GT(s["respawns"].get<int>(), 0);
    EXPECT_GE(s["rewarded"].get<int>(), s["respawns"].get<int>());

    // What the bridge sent is in the data folder, line for line.
    std::ifstream analytics(data / "analytics.jsonl");
    int lines = 0;
    for (std::string l; std::getline(analytics, l);) ++lines;
    EXPECT_GT(lines, 0);
    EXPECT_EQ(s["analytics"], lines);
    EXPECT_EQ(s["reminders"], 3);
    std::ifstream schedule(data / "notifications.json");
    EXPECT_EQ(nlohmann::json::parse(schedule, nullptr, false).size(), 3u);
}

}  // namespace
}  // namespace game_test
