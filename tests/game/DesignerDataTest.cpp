/*
 * Checks that the shipped JSON data parses and that a damaged copy is refused with an error naming
 * the file and the place. Faults are made in memory: Broken returns a shipped file's text with one
 * fault, and LoadError parses that text beside the other two files as shipped. The pool test
 * instead edits the parsed rings and hands them straight to Tuning::Parse.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "content/Catalogue.h"
#include "content/Tuning.h"
#include "engine/Resources.h"
#include "platform/posix/PosixFileSystem.h"

namespace game_test {
namespace {

using nlohmann::json;

enum class Damage { Truncated, WrongType, Missing };

// No engine runs here: the files are read as the engine's port reads them.
std::string Shipped(const std::string& file) {
    platform::PosixFileSystem files;
    return engine::Resources::LoadText(file, files);
}

// The shipped file with one fault put in at `at` (a JSON pointer).
std::string Broken(const std::string& file, Damage damage, const std::string& at) {
    const std::string text = Shipped(file);
    // Half the text is no longer valid JSON, so this case returns before the parse below and
    // ignores `at`.
    if (damage == Damage::Truncated) return text.substr(0, text.size() / 2);
    json j = json::parse(text);
    const json::json_pointer where(at);
    // Assigning through the pointer would also create an absent key, whereas erasing an absent one
    // changes nothing, so a Missing case must point at a key the file has.
    if (damage == Damage::WrongType)
        j[where] = "not this";
    else
        j[where.parent_pointer()].erase(where.back());
    return j.dump(2);
}

// Parses the three files, with `file` replaced by `text`; returns the error, or "" when it parsed.
std::string LoadError(const std::string& file, const std::string& text) {
    // Compares by content; an empty `file` matches none of the names, so all three are read as
    // shipped.
    auto get = [&](const char* name) { return name == file ? text : Shipped(name); };
    try {
        content::Tuning::Parse(get("tuning.json"), get("rings.json"));
        content::Catalogue::Parse(get("catalogue.json"));
    } catch (const std::runtime_error& e) {
        // The JSON library's own exceptions do not derive from runtime_error, so one that left
        // Parse unconverted would escape here and fail the test.
        return e.what();
    }
    return "";
}

TEST(DesignerDataTest, ShippedDataLoads) { EXPECT_EQ(LoadError("", ""), ""); }

TEST(DesignerDataTest, BrokenDataNamesTheFileAndTheKey) {
    const struct {
        const char* file;
        Damage damage;
        const char* at;         // where the fault is put
        const char* mentioned;  // what the message must say besides the file
    } cases[] = {
        {"tuning.json", Damage::Truncated, "", "line "},
        {"tuning.json", Damage::WrongType, "/character/radius", "/character/radius"},
        {"tuning.json", Damage::Missing, "/camera/pitch", "'pitch'"},
        {"rings.json", Damage::Truncated, "", "line "},
        {"rings.json", Damage::WrongType, "/geometry/innerRadius", "/geometry/innerRadius"},
        {"rings.json", Damage::Missing, "/geometry/poleRadius", "'poleRadius'"},
        {"rings.json", Damage::WrongType, "/pools/hardFrom", "hardFrom"},
        {"catalogue.json", Damage::Truncated, "", "line "},
        {"catalogue.json", Damage::WrongType, "/items/3/owned", "/items/3/owned"},
        {"catalogue.json", Damage::Missing, "/items/0/animal", "'animal'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.at);
        const std::string error = LoadError(c.file, Broken(c.file, c.damage, c.at));
        // Searching back from position 0 can match only at the start, so the message must begin
        // with, say, "tuning.json: ".
        EXPECT_EQ(error.rfind(std::string(c.file) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.mentioned), std::string::npos) << error;
    }
}

TEST(DesignerDataTest, PoolThresholdsComeFromRingsJsonWithTheFirstOnesAsDefaults) {
    json rings = json::parse(Shipped("rings.json"));
    const std::string tuning = Shipped("tuning.json");
    const content::Tuning shipped = content::Tuning::Parse(tuning, rings.dump());
    EXPECT_EQ(shipped.regularFromScore, 30);
    EXPECT_EQ(shipped.hardFromScore, 60);

    rings["pools"] = {{"regularFrom", 12}, {"hardFrom", 40}};
    const content::Tuning own = content::Tuning::Parse(tuning, rings.dump());
    EXPECT_EQ(own.regularFromScore, 12);
    EXPECT_EQ(own.hardFromScore, 40);

    // Without the key the thresholds must fall back to 30 and 60, not keep the 12 and 40 parsed
    // just before.
    rings.erase("pools");
    const content::Tuning older = content::Tuning::Parse(tuning, rings.dump());
    EXPECT_EQ(older.regularFromScore, 30);
    EXPECT_EQ(older.hardFromScore, 60);

    for (const json& bad : {json{{"regularFrom", 40}, {"hardFrom", 12}},
                            json{{"regularFrom", 0}, {"hardFrom", 12}}}) {
        rings["pools"] = bad;
        // EXPECT_THROW checks only the type, so the inner catch looks at the message and rethrows;
        // without the rethrow the outer check would see no exception.
        EXPECT_THROW(
            {
                try {
                    content::Tuning::Parse(tuning, rings.dump());
                } catch (const std::runtime_error& e) {
                    EXPECT_NE(std::string(e.what()).find("rings.json: pools"), std::string::npos);
                    throw;
                }
            },
            std::runtime_error)
            << bad.dump();
    }
}

}  // namespace
}  // namespace game_test
