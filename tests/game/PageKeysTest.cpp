// The web page's Keys: every address follows the page's own origin, and nothing else differs
// from the shipped Keys.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/web/PageKeys.h"

namespace game_tests {
namespace {

std::string Read(const std::string& name) {
    std::ifstream in(std::string(SKYPAW_ASSETS_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every "section/key" of a Keys document with its value.
std::map<std::string, std::string> Flatten(const nlohmann::json& keys) {
    std::map<std::string, std::string> out;
    for (const auto& [section, values] : keys.items())
        for (const auto& [key, value] : values.items())
            out[section + "/" + key] = value.get<std::string>();
    return out;
}

TEST(PageKeysTest, EveryAddressIsThePagesOriginAndTheRestIsTheShippedKeys) {
    const std::string page = Read("PageKeys.json");
    const auto shipped = Flatten(nlohmann::json::parse(Read("Keys.json")));
    const struct {
        const char* origin;
        bool taken;
    } cases[] = {
        {"http://127.0.0.1:8765", true},
        {"http://192.168.1.20:8765", true},
        {"https://skypaw.example", true},
        {"http://[fd00::2]:8080", true},
        {"null", false},
        {"", false},
        {"file://", false},
        {"http://a\",\"x\":\"", false},
        {"http://host/path", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        const auto keys = app::KeysForOrigin(page, c.origin);
        ASSERT_EQ(keys.has_value(), c.taken);
        if (!keys) continue;
        const auto parsed = Flatten(nlohmann::json::parse(*keys));
        ASSERT_EQ(parsed.size(), shipped.size());
        for (const auto& [path, value] : shipped) {
            SCOPED_TRACE(path);
            ASSERT_TRUE(parsed.count(path));
            // An address of the shipped host becomes the same path at the page's origin.
            const std::string host = "http://127.0.0.1:8765";
            const std::string expected =
                value.rfind(host, 0) == 0 ? c.origin + value.substr(host.size()) : value;
            EXPECT_EQ(parsed.at(path), expected);
        }
    }
}

}  // namespace
}  // namespace game_tests
