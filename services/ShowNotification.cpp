/*
 * Keeps the time the player last left or came back in the preference store, and schedules
 * reminders through the native manager. Start reads the stored text, works out the time away, then
 * asks for permission and cancels reminders. A pause or quit schedules them through
 * SetUpNotifications, which notifsSet limits to once per component, and then saves the current
 * time through lastTime.
 */
#include "services/ShowNotification.h"

#include <charconv>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"
#include "engine/Printable.h"
#include "services/NativeManager.h"
#include "services/PluginInterface.h"

namespace services {

using engine::EngineLog;

std::string ShowNotification::TimeText(const DateTime& t) {
    return std::to_string(t.Year()) + "/" + std::to_string(t.Month()) + "/" +
           std::to_string(t.Day()) + "/" + std::to_string(t.Hour()) + "/" +
           std::to_string(t.Minute()) + "/" + std::to_string(t.Second());
}

DateTime ShowNotification::ParseTimeText(const std::string& text, std::vector<std::string>& parts) {
    // Each slash opens a new part, so "2024/1/5/9/30/0" gives six. The caller's vector is
    // overwritten even when the parsing then fails.
    parts.assign(1, "");
    for (char c : text) {
        if (c == '/')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    // Parts after the sixth are accepted and stay in the vector, but do not affect the date.
    if (parts.size() < 6) throw std::invalid_argument("fewer than six parts");
    int n[6];
    for (int i = 0; i < 6; ++i) {
        const std::string& p = parts[static_cast<std::size_t>(i)];
        const char* end = p.data() + p.size();
        auto [ptr, ec] = std::from_chars(p.data(), end, n[i]);
        // The end check rejects trailing text such as "12a", and ec catches a number too large for
        // int. Ranges are not checked here: a month of 13 goes on to FromParts.
        if (p.empty() || ec != std::errc() || ptr != end)
            throw std::invalid_argument("\"" + p + "\" is no number");
    }
    return DateTime::FromParts(n[0], n[1], n[2], n[3], n[4], n[5]);
}

void ShowNotification::Start() {
    // Must come first, as it fills lastTimeString. With nothing stored it writes the text of the
    // current lastTime, which then parses like a stored one.
    GetTime();
    try {
        lastTime = ParseTimeText(lastTimeString, Timings);
    } catch (const std::invalid_argument& e) {
        // Stored by an older or damaged copy: the player is back all the same, so the start goes
        // on to clear the reminders.
        EngineLog::LogWarning("ShowNotification: the stored notifLastTime \"" +
                              engine::Printable(lastTimeString, 100) + "\" is no date-time (" +
                              engine::Printable(e.what(), 200) + "); taking the zero date-time");
        lastTime = DateTime();
    }
    const DateTime now = DateTime::Now();
    timeDifference = now - lastTime;
    EngineLog::Log("lastTimeString:" + engine::Printable(lastTimeString, 100));
    EngineLog::Log("lastTime:" + lastTime.ToString());
    EngineLog::Log("nowTime:" + now.ToString());
    EngineLog::Log("Time: " + timeDifference.ToString());
    NativeManager* device = PluginInterface::NativeInstance();
    device->RequestNotificationPermission();
    device->CancelNotifications();
}

void ShowNotification::OnApplicationPause(bool paused) {
    if (paused) SetUpNotifications();
    lastTime = DateTime::Now();
    SaveTime();
}

void ShowNotification::OnApplicationQuit() {
    // After an earlier pause in this run notifsSet makes this do nothing; it schedules only when
    // the quit comes without one.
    SetUpNotifications();
    lastTime = DateTime::Now();
    SaveTime();
}

void ShowNotification::GetTime() {
    auto& prefs = engine::Engine::Get().prefs();
    lastTimeString =
        prefs.HasKey(kStoredTimeKey) ? prefs.GetString(kStoredTimeKey) : TimeText(lastTime);
}

void ShowNotification::SaveTime() {
    auto& prefs = engine::Engine::Get().prefs();
    prefs.SetString(kStoredTimeKey, TimeText(lastTime));
    // Written out at once, because the system may end a paused app without another call.
    prefs.Save();
}

void ShowNotification::SetUpNotifications() {
    if (notifsSet) return;
    // The delays are in hours from the moment of leaving: 1, 3 and 7 days. The flag is set last,
    // so if a call throws, the next pause or quit tries again.
    SetTimedNotification(1, 24, notifTitle, notifs[0]);
    SetTimedNotification(2, 72, notifTitle, notifs[1]);
    SetTimedNotification(3, 168, notifTitle, notifs[2]);
    notifsSet = true;
}

void ShowNotification::SetTimedNotification(int id, double hoursDelay, const std::string& title,
                                            const std::string& content) {
    PluginInterface::NativeInstance()->SetNotification(id, DateTime::Now().AddHours(hoursDelay),
                                                       title, content);
}

// Only the first delay is turned into a date-time; hoursRepeat is passed on unchanged as the
// repeating frequency.
void ShowNotification::SetRepeatingNotification(int id, int hoursDelay, int hoursRepeat,
                                                const std::string& title,
                                                const std::string& content) {
    PluginInterface::NativeInstance()->SetNotificationRepeating(
        id, DateTime::Now().AddHours(hoursDelay), hoursRepeat, title, content);
}

}  // namespace services
