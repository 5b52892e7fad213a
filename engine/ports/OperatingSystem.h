#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "engine/ports/FileSystem.h"
#include "engine/ports/HttpClient.h"
#include "engine/ports/KeyValueStore.h"

namespace engine {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

// A wall-clock reading as the device shows it, with no time zone attached.
using LocalTime = std::chrono::local_time<std::chrono::system_clock::duration>;

struct TimeZone {
    std::string name;                   // the system's abbreviation, such as "CET"
    std::chrono::seconds utcOffset{0};  // local time minus UTC
};

// Everything the engine asks of the operating system. Each front end brings its own, so another
// platform replaces these without touching the engine.
class OperatingSystem {
  public:
    virtual ~OperatingSystem() = default;

    // Hands a link, already vetted by the engine, to the system's browser or store; false when
    // nothing took it.
    virtual bool OpenLink(const std::string& url) = 0;
    // Whether a store app takes "market:" links here; elsewhere the store's web pages serve.
    virtual bool OpensStoreLinks() const { return false; }
    // Where the app keeps its files when it is not told otherwise.
    virtual std::string DefaultDataFolder() const = 0;
    virtual NetworkReachability Reachability() const = 0;
    // The wall clock, as a moment in UTC.
    virtual std::chrono::system_clock::time_point Now() const = 0;
    // The zone the device is set to, as it applies at that moment (summer time included).
    virtual TimeZone ZoneAt(std::chrono::system_clock::time_point moment) const = 0;
    // Gives heap memory the app has freed back to the system.
    virtual void ReleaseFreedMemory() = 0;
    // The device's files; it lives as long as this object.
    virtual FileSystem& files() = 0;
    // The device's HTTP client, polled by the engine's downloads; it lives as long as this object.
    virtual HttpClient& http() = 0;
    // Opens the key-value store kept at path; one that cannot be opened says why in problem().
    virtual std::unique_ptr<KeyValueStore> OpenStore(const std::string& path,
                                                     KeyValueStore::Access access) = 0;

    LocalTime LocalNow() const {
        auto now = Now();
        return LocalTime{now.time_since_epoch() + ZoneAt(now).utcOffset};
    }
};

}  // namespace engine
