#pragma once
#include "engine/ports/OperatingSystem.h"
#include "platform/web/WebFileSystem.h"
#include "platform/web/WebHttpClient.h"
#include "platform/web/WebKeyValueStore.h"

namespace platform {

// The browser as the operating system: links open in a new tab, reachability is the browser's
// online flag, the clock and time zone are the browser's.
class WebSystem : public engine::OperatingSystem {
  public:
    static constexpr const char* kDataFolder = "/data";  // kept in IndexedDB (see the page)

    bool OpenLink(const std::string& url) override;
    std::string DefaultDataFolder() const override { return kDataFolder; }
    engine::NetworkReachability Reachability() const override;
    std::chrono::system_clock::time_point Now() const override;
    engine::TimeZone ZoneAt(std::chrono::system_clock::time_point moment) const override;
    // The page's heap only grows; there is nothing to give back.
    void ReleaseFreedMemory() override {}
    engine::FileSystem& files() override { return files_; }
    engine::HttpClient& http() override { return http_; }
    std::unique_ptr<engine::KeyValueStore> OpenStore(
        const std::string& path, engine::KeyValueStore::Access access) override {
        return WebKeyValueStore::Open(path, access);
    }

  private:
    WebFileSystem files_;
    WebHttpClient http_;
};

}  // namespace platform
