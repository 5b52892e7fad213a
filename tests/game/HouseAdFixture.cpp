/*
 * Stands in for the advert, picture and consent hosts with one local server, and points the engine
 * at it through a keys file. Tests fill routes_ by path, and the server's threads look replies up
 * there and count requests in hits_, both under mutex_. The server has to be started before the
 * engine, because its address goes into the keys. RunUntil and Decoded then advance the engine
 * while real downloads and decodes complete.
 */
#include "game/HouseAdFixture.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/Engine.h"
#include "engine/PictureMemory.h"
#include "promo/BQHouseAdSlot.h"
#include "services/PluginInterface.h"

namespace game_test {

void HouseAdFixture::SetUp() {
    server_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted before the lookup, so requests that end in a 404 are included.
        ++hits_[req.path];
        auto it = routes_.find(req.path);
        if (it == routes_.end()) {
            res.status = 404;
            return;
        }
        res.status = it->second.status;
        for (auto& [k, v] : it->second.headers) res.set_header(k, v);
        res.set_content(it->second.body, it->second.contentType);
    });
    ASSERT_TRUE(server_.Start());
    // The port is known once the server has started. A base address set before SetUp is kept.
    if (keysBase_.empty()) keysBase_ = server_.url("/ads");
    services::PluginInterface::ForgetKeys();
    promo::BQHouseAdSlot::ResetRotation();
    EngineFixture::SetUp();
}

void HouseAdFixture::TearDown() {
    // The engine goes down first, so the server is still there for downloads in progress.
    EngineFixture::TearDown();
    server_.Stop();
    services::PluginInterface::ForgetKeys();
}

engine::EngineConfig HouseAdFixture::MakeConfig() {
    auto cfg = EngineFixture::MakeConfig();
    std::string keys = (dataDir_ / "keys.json").string();
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed on.
    std::ofstream(keys)
        << R"({"BaseLibrary":{"AndroidPackage":"com.skypaw.bounce"},"HouseAds":{"AndroidLink":")"
        << keysBase_ << R"("},"Publisher":{"AdvertHost":")"
        << (advertHost_.empty() ? server_.url("") : advertHost_) << R"(","ConsentHost":")"
        << server_.url("") << R"("}})";
    cfg.keysPath = keys;
    return cfg;
}

void HouseAdFixture::Serve(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(reply);
}

int HouseAdFixture::Requests(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A path nobody asked for gives 0.
    return hits_[path];
}

std::string HouseAdFixture::Png(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    engine::Picture p;
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        p.rgba[i] = r;
        p.rgba[i + 1] = g;
        p.rgba[i + 2] = b;
        p.rgba[i + 3] = 255;
    }
    auto png = p.EncodePng();
    return std::string(png.begin(), png.end());
}

std::string HouseAdFixture::Ad(const std::string& slot, int stamp, const std::string& img,
                               const std::string& active, const std::string& adurl) {
    // Values are inserted without XML escaping, so callers must pass text that is valid in an
    // attribute.
    return "<ad updatetime=\"" + std::to_string(stamp) + "\" slotid=\"" + slot + "\" adurl=\"" +
           adurl + "\" imgurl=\"" + img + "\" hd=\"false\" x=\"\" y=\"\" active=\"" + active +
           "\"/>";
}

std::string HouseAdFixture::Feed(const std::vector<std::string>& ads) {
    // The container has a slotid but is no advert, so the parser must pass over it.
    std::string s = "<?xml version=\"1.0\"?><adverts><container slotid=\"showingHouseAds\"/>";
    for (auto& a : ads) s += a;
    return s + "</adverts>";
}

promo::BQHouseAdManager& HouseAdFixture::Manager() {
    // Looked up on each call, so it stays valid after a restart.
    return *services::PluginInterface::HouseAdInstance();
}

bool HouseAdFixture::RunUntil(const std::function<bool()>& test, double seconds) {
    // The limit is in engine time, not real time.
    double end = E().time() + seconds;
    while (!test()) {
        if (E().time() >= end) return false;
        Frame();
        // Downloads progress in real time; give the host a moment per frame.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

std::shared_ptr<const engine::Picture> HouseAdFixture::Decoded(
    const std::shared_ptr<engine::PictureAsset>& p) {
    std::shared_ptr<const engine::Picture> shown;
    RunUntil(
        [&] {
            // Asked again each frame, since the result is null until a worker has finished. A
            // null, failed or late picture returns null.
            shown = E().pictures().Show(p, engine::Picture::kMaxSide, engine::Picture::kMaxSide);
            return shown || !p || p->failed();
        },
        60);  // decodes run on workers in real time; leave room for a loaded machine
    return shown;
}

}  // namespace game_test
