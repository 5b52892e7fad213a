// Headless runs of the game's own process against a region host, and without one.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/CommandOutput.h"
#include "support/EngineFixture.h"
#include "support/GameCommand.h"
#include "support/TestHttpServer.h"

namespace game_test {
namespace {

// The fixture's engine is not used: it gives a data folder and a keys file to hand the game.
class ConsentRunTest : public testing_support::EngineFixture {
  protected:
    // Runs in the data folder `folder` of the fixture's own.
    std::string Run(const std::string& flags, const std::string& folder = "game") {
        const std::string cmd = testsupport::GameCommand(
            "--headless --autoplay --data-dir " + (dataDir_ / folder).string() + " --keys " +
            keysPath() + " " + flags + " 2>" + (dataDir_ / (folder + ".log")).string());
        return testsupport::CommandOutput(cmd);
    }
    nlohmann::json Summary(const std::string& flags, const std::string& folder = "game") {
        return testsupport::LastJsonLine(Run(flags, folder));
    }
    nlohmann::json Prefs() { return testsupport::LastJsonLine(Run("--print-prefs")); }
    void ServeRegion(bool inArea) {
        const std::string reply = inArea ? R"({"is_request_in_eea_or_unknown":true})"
                                         : R"({"is_request_in_eea_or_unknown":false})";
        server_.Get("/getconfig/pubvendors",
                    [reply](const httplib::Request&, httplib::Response& res) {
                        res.set_content(reply, "application/json");
                    });
        // The rest of the publisher host, so open adverts meet no missing feed.
        server_.Get("/ads/true", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"(<adverts><ad slotid="menu" updatetime="1" active="0"/></adverts>)",
                            "text/xml");
        });
        server_.Get("/ad/68.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"slots":[]})", "application/json");
        });
        ASSERT_TRUE(server_.Start());
        UsePublisherHost(server_.url(""));
    }
    testsupport::TestHttpServer server_;
};

TEST_F(ConsentRunTest, OfflineRunsAskNothingAndRepeatForASeed) {
    auto first = Summary("--offline --seconds 120 --seed 3", "one");
    auto second = Summary("--offline --seconds 120 --seed 3", "two");
    ASSERT_TRUE(first.is_object());
    for (const char* varies : {"wall_seconds", "fps"}) {
        first.erase(varies);
        second.erase(varies);
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(first["region"], "unknown");
    EXPECT_EQ(first["consent"], "none");
    EXPECT_EQ(first["adverts_allowed"], false);
    EXPECT_GT(first["plays"].get<int>(), 0);
}

TEST_F(ConsentRunTest, WithoutAHostTheGateStaysClosedQuietly) {
    auto s = Summary("--seconds 120 --seed 1");  // the fixture's keys point where nothing listens
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["region"], "unknown");
    EXPECT_EQ(s["adverts_allowed"], false);
    // The house-advert feed is asked at start, and its failures are the only errors.
    EXPECT_EQ(testsupport::ErrorLinesBesideTheFeed((dataDir_ / "game.log").string()),
              std::vector<std::string>{});
    EXPECT_GT(s["plays"].get<int>(), 0);
}

TEST_F(ConsentRunTest, OutsideTheAreaAdvertsPassWithoutAnAnswer) {
    ServeRegion(false);
    auto s = Summary("--seconds 60 --seed 1");
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["region"], "outside");
    EXPECT_EQ(s["consent"], "none");
    EXPECT_EQ(s["adverts_allowed"], true);
    // With adverts open, a first start's house-advert displays find their slots empty until the
    // feed arrives, and say so; nothing else is an error.
    std::ifstream log(dataDir_ / "game.log");
    for (std::string line; std::getline(log, line);) {
        if (line.find("[error]") != std::string::npos) {
            EXPECT_NE(line.find("BQHouseAdSlot: Advert list was empty"), std::string::npos) << line;
        }
    }
    EXPECT_FALSE(Prefs().contains("hasPickedConsent"));
}

TEST_F(ConsentRunTest, InsideTheAreaTheBotAnswersAndTheAnswerIsKept) {
    ServeRegion(true);
    auto first = Summary("--seconds 60 --seed 1");
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["region"], "inside");
    ASSERT_NE(first["consent"], "none");
    EXPECT_EQ(first["adverts_allowed"], true);
    EXPECT_GT(first["plays"].get<int>(), 0);  // the panel did not stop the play
    auto stored = Prefs();
    EXPECT_EQ(stored["hasPickedConsent"], 1);
    EXPECT_EQ(stored["personalisedAdsAllowed"], first["consent"] == "yes" ? 1 : 0);

    // Another start with another seed: the stored answer stands.
    auto second = Summary("--seconds 30 --seed 2");
    EXPECT_EQ(second["consent"], first["consent"]);
    EXPECT_EQ(second["adverts_allowed"], true);
}

}  // namespace
}  // namespace game_test
