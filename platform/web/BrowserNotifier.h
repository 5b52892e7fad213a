#pragma once
#include <string>

namespace platform {

// Shows a due reminder through the browser's Notification API while the page is open. Asking
// for permission needs a tap, so the page asks at the first one; a page that is closed shows
// nothing (that would need a push server, which the game does not have).
class BrowserNotifier {
  public:
    static constexpr const char* kAppName = "Skypaw Bounce";
    // Asks for permission at the first tap, when the browser has not been asked yet.
    static void AskAtFirstTap();
    // False, with the reason, when notifications are not supported or not permitted.
    static bool Notify(const std::string& title, const std::string& body, std::string& why);
};

}  // namespace platform
