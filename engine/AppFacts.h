#pragma once
#include <string>

#include "engine/ports/OperatingSystem.h"

namespace engine {

// Facts about the app and the device, and opening links.
class AppFacts {
  public:
    // offline: the device is reported unreachable whatever the system says.
    AppFacts(OperatingSystem& os, bool offline) : os_(os), offline_(offline) {}

    std::string version = "1.0.0";
    std::string identifier = "com.skypaw.bounce";

    NetworkReachability internetReachability() const {
        return offline_ ? NetworkReachability::NotReachable : os_.Reachability();
    }
    bool online() const { return internetReachability() != NetworkReachability::NotReachable; }
    // Only http, https and market links reach the system; returns whether one was opened. Where
    // no store app takes market links, an app's store link opens its page on storeSite instead.
    bool OpenURL(const std::string& url);
    // The store's web site (its app pages lie under /store/apps/details?id=); empty: none.
    std::string storeSite;
    // Links that nothing could open so far; the game says so on screen when it grows.
    int unopenedLinks() const { return unopened_; }

  private:
    OperatingSystem& os_;
    bool offline_;
    int unopened_ = 0;
};

}  // namespace engine
