#pragma once
#include "engine/ports/OperatingSystem.h"
#include "platform/web/WebFileSystem.h"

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

  private:
    WebFileSystem files_;
};

}  // namespace platform
