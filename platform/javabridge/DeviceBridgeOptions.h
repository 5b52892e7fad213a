#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ports/FileSystem.h"

namespace platform {

// What the device bridge's plug-ins reach on the desktop, whichever bridge carries the calls.
struct DeviceBridgeOptions {
    engine::FileSystem* files = nullptr;  // the data folder's files; must be given
    std::string dataDir;
    std::string storeSite;  // the store's web address, for its app-details pages
    std::string packageId;
    std::function<std::int64_t()> localNow;  // local wall clock, seconds since 1970
    std::function<std::string()> wallTime;   // the time written on analytics lines
    std::function<bool(const std::string&)> openLink;
    // Shows a due reminder (title, text), or says why not; empty: reminders are not shown.
    std::function<bool(const std::string&, const std::string&, std::string&)> notify;
};

}  // namespace platform
