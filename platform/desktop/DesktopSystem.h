#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/ports/OperatingSystem.h"
#include "platform/headless/HeadlessSystem.h"

namespace platform {

// The machine with a person at its desktop: links open in the desktop's browser. Everything else
// (files, the network, storage, clocks, the time zone) is the machine's, as the headless system
// has it.
class DesktopSystem final : public engine::OperatingSystem {
  public:
    DesktopSystem() = default;
    ~DesktopSystem() override;
    DesktopSystem(const DesktopSystem&) = delete;
    DesktopSystem& operator=(const DesktopSystem&) = delete;

    bool OpenLink(const std::string& url) override;
    // A desktop has no store app: store links become the store site's pages.
    bool OpensStoreLinks() const override { return false; }
    std::string DefaultDataFolder() const override { return machine_.DefaultDataFolder(); }
    engine::NetworkReachability Reachability() const override { return machine_.Reachability(); }
    std::chrono::system_clock::time_point Now() const override { return machine_.Now(); }
    engine::TimeZone ZoneAt(std::chrono::system_clock::time_point moment) const override {
        return machine_.ZoneAt(moment);
    }
    void ReleaseFreedMemory() override { machine_.ReleaseFreedMemory(); }
    engine::FileSystem& files() override { return machine_.files(); }
    engine::HttpClient& http() override { return machine_.http(); }
    std::unique_ptr<engine::KeyValueStore> OpenStore(
        const std::string& path, engine::KeyValueStore::Access access) override {
        return machine_.OpenStore(path, access);
    }

  private:
    void ReapOpeners();

    HeadlessSystem machine_;
    std::vector<int> openers_;  // process ids of openers not yet waited for
};

}  // namespace platform
