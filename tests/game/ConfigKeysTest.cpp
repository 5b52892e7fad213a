// Configuration keys from the "Keys" resource, read by path.
#include <fstream>
#include <nlohmann/json.hpp>

#include "services/PluginInterface.h"
#include "support/EngineFixture.h"

namespace game_test {
namespace {

using services::PluginInterface;

// PluginInterface holds the parsed keys outside the engine, so they are forgotten before each
// test, which would otherwise see another's file, and after it, so that no later suite reads
// these.
class ConfigKeysTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        PluginInterface::ForgetKeys();
        EngineFixture::SetUp();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        PluginInterface::ForgetKeys();
    }
    // Writes the file together with the path that names it, so the engine starts on this tree; the
    // test that needs it missing deletes it afterwards.
    engine::EngineConfig MakeConfig() override {
        auto c = EngineFixture::MakeConfig();
        c.keysPath = (dataDir_ / "Keys.json").string();
        std::ofstream(c.keysPath) << keys;
        return c;
    }
    // Besides plain texts the tree holds the awkward shapes: a list, a number and a section whose
    // name is empty.
    std::string keys = R"({"GoogleAds":{"AndroidBannerKey":"banner-unit-7"},
        "BaseLibrary":{"AndroidPackage":"com.example.tower"},
        "Lists":{"Hosts":["a","b"],"Count":3},"":{"x":"empty section"}})";
};

TEST_F(ConfigKeysTest, LookupsFollowTheirPathExactly) {
    EXPECT_EQ(PluginInterface::GetKey("GoogleAds/AndroidBannerKey"), "banner-unit-7");
    EXPECT_EQ(PluginInterface::GetPackageName(), "com.example.tower");
    EXPECT_EQ(PluginInterface::GetKey("/x"),
              "empty section");  // a leading slash is an empty segment
    // These miss in different ways: a doubled slash adds an empty segment, a name is not there, or
    // a path ends at a section or a number instead of a text, or goes on below a text.
    for (const char* bad :
         {"GoogleAds//AndroidBannerKey", "GoogleAds/Missing", "Nope/AndroidBannerKey", "GoogleAds",
          "Lists/Count", "GoogleAds/AndroidBannerKey/deeper"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(PluginInterface::GetKey(bad), std::runtime_error);
    }
    auto hosts = PluginInterface::GetArray("Lists/Hosts");
    ASSERT_TRUE(hosts.has_value());
    EXPECT_EQ(hosts->size(), 2u);
    // A missing last segment gives an empty result; a missing section or a value that is not an
    // array throws.
    EXPECT_FALSE(PluginInterface::GetArray("Lists/Missing").has_value());
    EXPECT_THROW(PluginInterface::GetArray("Missing/Hosts"), std::runtime_error);
    EXPECT_THROW(PluginInterface::GetArray("Lists/Count"), std::runtime_error);

    // The tree is parsed and logged once, by shape: the unit keys stay out of the log.
    EXPECT_EQ(std::count_if(log_.begin(), log_.end(),
                            [](auto& l) { return l.text.rfind("Keys: {", 0) == 0; }),
              1);
    EXPECT_FALSE(LoggedContaining("banner-unit-7"));
}

TEST_F(ConfigKeysTest, AMissingResourceThrowsAndIsTriedAgain) {
    std::filesystem::remove(dataDir_ / "Keys.json");
    EXPECT_THROW(PluginInterface::GetKey("GoogleAds/AndroidBannerKey"), std::runtime_error);
    // A failed read must leave nothing cached: the next steps put a broken and then a good file in
    // place, and only a fresh attempt each time can tell them apart.
    EXPECT_FALSE(PluginInterface::KeysLoaded());
    std::ofstream(dataDir_ / "Keys.json") << "{not json";
    EXPECT_THROW(PluginInterface::LoadKeys(), std::runtime_error);
    std::ofstream(dataDir_ / "Keys.json") << keys;
    EXPECT_EQ(PluginInterface::GetKey("GoogleAds/AndroidBannerKey"), "banner-unit-7");
}

TEST(ShippedKeysTest, TheBuiltInResourceHoldsEveryPathTheServicesRead) {
    engine::EngineConfig c;
    // No keysPath is set here, so the keys come from the built-in resource.
    c.os = std::make_shared<platform::HeadlessSystem>();
    c.memoryPrefs = true;
    engine::Engine e(c);
    PluginInterface::ForgetKeys();
    for (const char* path : {"BaseLibrary/AndroidPackage", "HouseAds/AndroidLink",
                             "GoogleAds/AndroidBannerKey", "GoogleAds/AndroidInterstitialKey",
                             "AdMob/AndroidVideoKey", "GoogleAnalytics/AndroidAnalyticsKey"})
        EXPECT_NO_THROW(PluginInterface::GetKey(path)) << path;
}

}  // namespace
}  // namespace game_test
