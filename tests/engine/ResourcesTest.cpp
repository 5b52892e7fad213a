/*
 * Checks that Resources::LoadText("Keys") returns the exact bytes of the file named in the engine
 * configuration, and throws when that file does not exist.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ResourcesTest : public testing_support::EngineFixture {
  protected:
    // Each test sets keysPath_ first and then restarts the engine, so that the new configuration
    // carries the path.
    EngineConfig MakeConfig() override {
        EngineConfig c = EngineFixture::MakeConfig();
        c.keysPath = keysPath_;
        return c;
    }
    std::string keysPath_;
};

TEST_F(ResourcesTest, KeysComeFromTheConfiguredFile) {
    keysPath_ = (dataDir_ / "my-keys.json").string();
    const std::string keys = "{\"adUnit\": \"test-123\"}\n";
    std::ofstream(keysPath_, std::ios::binary) << keys;
    RestartEngine();
    EXPECT_EQ(Resources::LoadText("Keys"), keys);
}

TEST_F(ResourcesTest, MissingKeysFileThrows) {
    keysPath_ = (dataDir_ / "no-such-keys.json").string();
    RestartEngine();
    EXPECT_THROW(Resources::LoadText("Keys"), std::runtime_error);
}

}  // namespace
