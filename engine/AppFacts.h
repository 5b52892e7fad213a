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
    // Only http, https and market links reach the system; returns whether one was opened.
    bool OpenURL(const std::string& url);

  private:
    OperatingSystem& os_;
    bool offline_;
};

}  // namespace engine
