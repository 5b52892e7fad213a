// The game's process writes one record per run with --runs, the same for the same seed offline,
// and plays another designer's tuning with --tuning.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/CommandOutput.h"
#include "support/GameCommand.h"

namespace game_test {
namespace {

namespace fs = std::filesystem;

// Runs the real game as a child process with fixed flags and judges it by what it leaves behind:
// the JSON summary on its standard output and the record file named by --runs. Each test gets its
// own temporary folder, which holds the player data, the record files and the altered tunings.
// Play launches one session and returns the summary; Text and Records then read back the file that
// session wrote, so they are called after it. One test checks the records against each other and
// the summary, the other checks that --tuning takes effect and that bad arguments stop the game.
class RunRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests running at the same time out of each other's
        // files.
        dir_ = fs::temp_directory_path() /
               ("skypaw-runs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process killed earlier may have left a folder under a reused id, and old records would
        // be counted, since the game appends.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A fresh player's offline play; returns the summary line.
    nlohmann::json Play(const std::string& name, const std::string& flags) {
        // Player data is kept per name, so a new name starts a new player, while repeating a name
        // continues both its data and its record file unless the flags say otherwise.
        const std::string cmd =
            testsupport::GameCommand("--headless --autoplay --offline --seconds 240 --data-dir " +
                                     (dir_ / ("data-" + name)).string() + " --runs " +
                                     Path(name + ".jsonl") + " " + flags + " 2>/dev/null");
        return testsupport::LastJsonLine(testsupport::CommandOutput(cmd));
    }
    std::string Path(const std::string& file) const { return (dir_ / file).string(); }
    std::string Text(const std::string& file) const {
        // Binary mode keeps the bytes as written for the exact comparison; a file that cannot be
        // opened reads as an empty string.
        std::ifstream in(Path(file), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The ordered JSON type keeps keys in file order, which lets a test check their sequence too.
    // A malformed line throws and fails the test.
    std::vector<nlohmann::ordered_json> Records(const std::string& file) const {
        std::vector<nlohmann::ordered_json> out;
        std::istringstream lines(Text(file));
        for (std::string line; std::getline(lines, line);)
            out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }

    fs::path dir_;
};

TEST_F(RunRecordsTest, EachRunHasItsFiguresAndTheSeedDecidesThemAll) {
    const nlohmann::json summary = Play("a", "--seed 4");
    Play("b", "--seed 4");
    ASSERT_TRUE(summary.is_object());
    EXPECT_EQ(Text("a.jsonl"), Text("b.jsonl"));  // the same play, to the millisecond
    Play("c", "--seed 5");
    EXPECT_NE(Text("a.jsonl"), Text("c.jsonl"));

    const auto runs = Records("a.jsonl");
    // The run still going when time ends has a record but is not among the plays: 7 plays give 8
    // records.
    ASSERT_EQ(static_cast<long>(runs.size()), summary["plays"].get<long>() + 1);
    const std::vector<std::string> keys = {
        "seed",       "run",     "start_seconds",   "end_seconds",   "died",
        "continued",  "score",   "layout",          "band",          "coins_earned",
        "powerups",   "smashes", "respawn_offered", "respawn_taken", "interstitials",
        "rewarded",   "unlocks", "unlocked",        "bought",        "rings",
        "band_rings", "coins",   "income",          "spent"};
    long score = 0, smashes = 0, powerups = 0;
    double lastEnd = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& r = runs[i];
        SCOPED_TRACE(r.dump());
        std::vector<std::string> have;
        for (auto it = r.begin(); it != r.end(); ++it) have.push_back(it.key());
        EXPECT_EQ(have, keys);
        EXPECT_EQ(r["seed"], 4);
        EXPECT_EQ(r["run"], i + 1);
        EXPECT_EQ(r["died"], i + 1 < runs.size());  // the last run is cut by the end
        EXPECT_GE(r["start_seconds"].get<double>(), lastEnd);
        EXPECT_GE(r["end_seconds"].get<double>(), r["start_seconds"].get<double>());
        lastEnd = r["end_seconds"];
        // Only a death names a layout and a band; the cut run has an empty layout and a negative
        // band.
        EXPECT_EQ(r["layout"] != "", r["died"].get<bool>());
        EXPECT_EQ(r["band"] >= 0, r["died"].get<bool>());
        EXPECT_EQ(r["unlocks"], r["unlocked"].size());
        // The ring that killed was reached; every ring reached was in some band.
        if (r["died"]) {
            // The default of 0 turns a missing layout into a failed expectation.
            EXPECT_GE(r["rings"].value(r["layout"].get<std::string>(), 0), 1);
        }
        long byLayout = 0, byBand = 0;
        for (const auto& n : r["rings"]) byLayout += n.get<long>();
        for (const auto& n : r["band_rings"]) byBand += n.get<long>();
        EXPECT_EQ(byLayout, byBand);
        // A new player's balance is what came in, by source, less what was spent.
        long income = 0;
        for (const char* source : {"score", "respawn_score", "pickups", "double_coins", "video"})
            income += r["income"][source].get<long>();
        // This holds on each record by itself, so income and spent are running totals, unlike
        // smashes and power-ups, which are summed over the runs below.
        EXPECT_EQ(income - r["spent"].get<long>(), r["coins"].get<long>());
        // The cut run's score stays out of the total, though its smashes and power-ups count.
        if (r["died"]) score += r["score"].get<long>();
        smashes += r["smashes"].get<long>();
        for (const char* kind : {"double_coins", "shield", "coin_platforms"})
            powerups += r["powerups"][kind].get<long>();
    }
    EXPECT_LE(runs.back()["end_seconds"].get<double>(), 240.0);
    EXPECT_EQ(score, summary["total_score"]);
    EXPECT_EQ(smashes, summary["smashed"]);
    EXPECT_EQ(powerups, summary["powerups"]);
    EXPECT_EQ(runs.back()["coins"], summary["coins"]);
    // Without this, the power-up sums would also agree if none were ever taken.
    EXPECT_GT(powerups, 0);

    // A second process appends.
    Play("a", "--seed 4 --data-dir " + Path("data-a2"));
    // The count doubles only if the second session repeats the first, hence the same seed and a
    // data folder not used before.
    EXPECT_EQ(Records("a.jsonl").size(), 2 * runs.size());
}

TEST_F(RunRecordsTest, AnotherTuningIsPlayedAndABadOneOrRecordsFileIsRefused) {
    // No power-ups at all: the records show none.
    nlohmann::json tuning;
    std::ifstream(std::string(SKYPAW_ASSETS_DIR) + "/tuning.json") >> tuning;
    for (auto& [key, value] : tuning["pickups"].items())
        if (key != "coinPercentage") value = 0;
    std::ofstream(Path("tuning.json")) << tuning.dump();
    fs::create_directories(dir_ / "designer");
    fs::copy_file(Path("tuning.json"), dir_ / "designer" / "tuning.json");
    // The option takes either a file or a folder holding tuning.json.
    for (const std::string& given : {Path("tuning.json"), Path("designer")}) {
        SCOPED_TRACE(given);
        // Both passes share the name "t", so the first one's records and player must go before the
        // second.
        fs::remove(Path("t.jsonl"));
        fs::remove_all(dir_ / "data-t");
        ASSERT_TRUE(Play("t", "--seed 4 --tuning " + given).is_object());
        const auto runs = Records("t.jsonl");
        ASSERT_FALSE(runs.empty());
        for (const auto& r : runs)
            for (const char* kind : {"double_coins", "shield", "coin_platforms"})
                EXPECT_EQ(r["powerups"][kind], 0) << r.dump();
    }

    // This folder serves two cases: a tuning folder with nothing in it, and a records path that
    // cannot be opened as a file.
    fs::create_directories(dir_ / "empty");
    std::ofstream(Path("broken.json")) << "{\"gravity\": ";
    const struct {
        std::string flags, error;
    } refused[] = {
        {"--tuning " + Path("none.json"), "--tuning: cannot read"},
        {"--tuning " + Path("empty"), "holds no tuning.json, rings.json or catalogue.json"},
        {"--tuning " + Path("broken.json"), "skypaw: tuning.json:"},
        {"--runs " + Path("empty"), "--runs: cannot write"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.flags);
        const std::string err = Path("err.txt");
        // The shell echoes the exit status into the captured output, and the error redirect
        // overwrites err.txt for each case, so no message carries over.
        const std::string out = testsupport::CommandOutput(testsupport::GameCommand(
            "--headless --offline --seconds 1 --data-dir " + Path("data-r") + " " + c.flags +
            " 2>" + err + "; echo \"exit $?\""));
        EXPECT_EQ(out.find("exit 0"), std::string::npos) << out;
        EXPECT_EQ(out.find("\"frames\""), std::string::npos) << "it ran: " << out;
        EXPECT_NE(Text("err.txt").find(c.error), std::string::npos) << Text("err.txt");
    }
}

}  // namespace
}  // namespace game_test
