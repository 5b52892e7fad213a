#include "platform/web/BrowserNotifier.h"

#include <emscripten.h>

#include <cstdlib>

namespace platform {

namespace {

// clang-format off
EM_JS(void, skypaw_notify_ask, (), {
    if (!("Notification" in window) || Notification.permission !== "default") return;
    const ask = () => {
        window.removeEventListener("pointerup", ask, true);
        try {
            Notification.requestPermission();
        } catch (e) {
        }
    };
    window.addEventListener("pointerup", ask, true);
});

// Empty when shown (or handed to the service worker), else why not. Phone browsers refuse a
// page's own new Notification(); where the page's service worker is registered, it shows them.
EM_JS(char*, skypaw_notify, (const char* app, const char* title, const char* body), {
    if (!("Notification" in window)) return allocateUTF8("this browser has no notifications");
    if (Notification.permission !== "granted")
        return allocateUTF8("notifications are not permitted (" + Notification.permission + ")");
    const options = {body : UTF8ToString(body), tag : UTF8ToString(app)};
    const worker = window.skypawWorker;
    if (worker && worker.active && worker.showNotification) {
        worker.showNotification(UTF8ToString(title), options)
            .catch((e) => console.warn("Skypaw Bounce: a reminder was not shown: " + e));
        return 0;
    }
    try {
        new Notification(UTF8ToString(title), options);
        return 0;
    } catch (e) {
        return allocateUTF8(String(e && e.message || e));
    }
});
// clang-format on

}  // namespace

void BrowserNotifier::AskAtFirstTap() { skypaw_notify_ask(); }

bool BrowserNotifier::Notify(const std::string& title, const std::string& body, std::string& why) {
    char* error = skypaw_notify(kAppName, title.c_str(), body.c_str());
    if (!error) return true;
    why = error;
    std::free(error);
    return false;
}

}  // namespace platform
