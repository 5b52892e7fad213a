#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Picture.h"
#include "promo/BQHouseAdManager.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

namespace game_test {

// A headless engine whose "Keys" point the advert feeds at a test host. Routes can be changed
// while the host runs; every request path is recorded.
class HouseAdFixture : public testing_support::EngineFixture {
  protected:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        std::map<std::string, std::string> headers;
    };

    void SetUp() override;
    void TearDown() override;
    engine::EngineConfig MakeConfig() override;

    void Serve(const std::string& path, Reply reply);
    void ServeText(const std::string& path, const std::string& body) {
        Serve(path, {200, body, "text/plain", {}});
    }
    int Requests(const std::string& path);
    std::string Url(const std::string& path) const { return server_.url(path); }

    // A PNG of one colour.
    static std::string Png(int w, int h, std::uint8_t r = 200, std::uint8_t g = 60,
                           std::uint8_t b = 60);
    // An "ad" element; attributes left empty are written empty.
    static std::string Ad(const std::string& slot, int stamp, const std::string& img,
                          const std::string& active = "1",
                          const std::string& adurl = "com.example.other");
    static std::string Feed(const std::vector<std::string>& ads);

    promo::BQHouseAdManager& Manager();
    // Runs frames until the test holds or the virtual seconds pass; whether it held.
    bool RunUntil(const std::function<bool()>& test, double seconds = 10);
    // Shows the picture as a display would, at its whole size, until it is decoded or refused;
    // its pixels, or null.
    std::shared_ptr<const engine::Picture> Decoded(const std::shared_ptr<engine::PictureAsset>& p);
    std::string HouseAds() const { return (dataDir_ / "HouseAds").string() + "/"; }
    std::string keysBase_;    // HouseAds/AndroidLink; a test may change it, then restart the engine
    std::string advertHost_;  // Publisher/AdvertHost; the test host when empty

    testsupport::TestHttpServer server_;
    std::mutex mutex_;
    std::map<std::string, Reply> routes_;
    std::map<std::string, int> hits_;
};

}  // namespace game_test
