#pragma once
#include <string>

namespace platform {

// Shows a due reminder through the browser's Notification API while the page is open. Asking
// for permission needs a tap: after the first finished run a small card offers reminders, and its
// YES asks the browser, once; a page that is closed shows nothing (that would need a push
// server, which the game does not have).
class BrowserNotifier {
  public:
    static constexpr const char* kAppName = "Skypaw Bounce";
    // Offers reminders on a small card, when the browser has not been asked yet and the player
    // has not answered the card before.
    static void OfferReminders();
    // False, with the reason, when notifications are not supported or not permitted.
    static bool Notify(const std::string& title, const std::string& body, std::string& why);
};

}  // namespace platform
