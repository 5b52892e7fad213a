#include "platform/web/BrowserNotifier.h"

#include <emscripten.h>

#include <cstdlib>

namespace platform {

namespace {

// clang-format off
// A small card at the foot of the page; YES asks the browser (the tap is the gesture it needs),
// NOT NOW puts the card away. Either way it is asked once: the answer is kept in local storage.
EM_JS(void, skypaw_notify_offer, (), {
    const asked = "skypaw-bounce:reminders-offered";
    try {
        if (!("Notification" in window) || Notification.permission !== "default" ||
            localStorage.getItem(asked) || document.getElementById("reminder-offer"))
            return;
    } catch (e) {
        return;
    }
    const card = document.createElement("div");
    card.id = "reminder-offer";
    card.style.cssText = "position:fixed;left:12px;right:12px;z-index:4;" +
        "bottom:calc(12px + env(safe-area-inset-bottom));padding:12px 14px;border-radius:12px;" +
        "background:rgba(18,20,48,0.94);color:#fff;font:15px sans-serif;display:flex;gap:10px;" +
        "align-items:center;touch-action:manipulation";
    const text = document.createElement("span");
    text.textContent = "Get a reminder when your daily rewards are ready?";
    text.style.flex = "1";
    const button = (label, yes) => {
        const b = document.createElement("button");
        b.textContent = label;
        b.style.cssText = "font:bold 15px sans-serif;padding:10px 12px;border:0;border-radius:8px;" +
            (yes ? "background:#3dbb6b;color:#fff" : "background:#5a5f80;color:#fff");
        b.addEventListener("click", (event) => {
            event.stopPropagation();
            try {
                localStorage.setItem(asked, yes ? "yes" : "no");
            } catch (e) {
            }
            card.remove();
            if (yes) {
                try {
                    Notification.requestPermission();
                } catch (e) {
                }
            }
        });
        // The card's taps are not the game's.
        for (const type of ["touchstart", "touchend", "pointerdown", "mousedown"])
            b.addEventListener(type, (event) => event.stopPropagation());
        return b;
    };
    card.append(text, button("YES", true), button("NOT NOW", false));
    document.body.appendChild(card);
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

void BrowserNotifier::OfferReminders() { skypaw_notify_offer(); }

bool BrowserNotifier::Notify(const std::string& title, const std::string& body, std::string& why) {
    char* error = skypaw_notify(kAppName, title.c_str(), body.c_str());
    if (!error) return true;
    why = error;
    // allocateUTF8 takes the text from the C heap, so it is freed here, after the copy into why.
    std::free(error);
    return false;
}

}  // namespace platform
