#pragma once
#include <string>

namespace platform {

// Shows a desktop notification through the session bus's notification service.
class DesktopNotifier {
  public:
    static constexpr const char* kAppName = "Skypaw Bounce";
    // False, with the reason, when there is no session bus or no service answered.
    static bool Notify(const std::string& title, const std::string& body, std::string& why);
};

}  // namespace platform
