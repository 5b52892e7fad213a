#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/ports/OperatingSystem.h"
#include "platform/posix/CurlHttpClient.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/SqliteKeyValueStore.h"

namespace platform {

// The machine without a desktop session: links are only recorded, and the clock, the time zone
// and the reachability can be set (tests and tools drive them). Until set they are the machine's;
// its files, HTTP client and key-value store are the POSIX ones.
class HeadlessSystem : public engine::OperatingSystem {
  public:
    bool OpenLink(const std::string& url) override;
    bool OpensStoreLinks() const override { return storeLinks_; }
    std::string DefaultDataFolder() const override;
    engine::NetworkReachability Reachability() const override { return reachability_; }
    std::chrono::system_clock::time_point Now() const override;
    engine::TimeZone ZoneAt(std::chrono::system_clock::time_point moment) const override;
    void ReleaseFreedMemory() override;
    engine::FileSystem& files() override { return files_; }
    engine::HttpClient& http() override { return http_; }
    std::unique_ptr<engine::KeyValueStore> OpenStore(
        const std::string& path, engine::KeyValueStore::Access access) override {
        return SqliteKeyValueStore::Open(path, access);
    }

    void SetReachability(engine::NetworkReachability r) { reachability_ = r; }
    // The clock stands at that moment until it is set again or advanced.
    void SetNow(std::chrono::system_clock::time_point now) { now_ = now; }
    void Advance(std::chrono::system_clock::duration by) { now_ = Now() + by; }
    void SetZone(engine::TimeZone zone) { zone_ = std::move(zone); }

    // Recorded as a phone would take them, store links included, until told otherwise.
    void SetStoreLinks(bool taken) { storeLinks_ = taken; }
    void SetLinkOpener(bool present) { opener_ = present; }
    const std::vector<std::string>& openedLinks() const { return opened_; }

  private:
    engine::NetworkReachability reachability_ =
        engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    std::optional<std::chrono::system_clock::time_point> now_;
    std::optional<engine::TimeZone> zone_;
    std::vector<std::string> opened_;
    bool storeLinks_ = true;
    bool opener_ = true;
    PosixFileSystem files_;
    CurlHttpClient http_;
};

}  // namespace platform
