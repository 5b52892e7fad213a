#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "services/DateTime.h"
#include "services/NotificationReward.h"

namespace services {

// Return reminders: clears them when the game starts, schedules three the first time the
// player leaves in a run, and keeps the time the player last left or came back.
class ShowNotification : public engine::Component {
  public:
    static constexpr const char* kStoredTimeKey = "notifLastTime";

    DateTime lastTime;
    std::string lastTimeString;
    std::vector<std::string> Timings;
    TimeSpan timeDifference;
    std::vector<std::shared_ptr<const NotificationReward>> thisRewards;
    std::array<std::string, 3> notifs = {
        "It's time to jump! Come and complete your daily challenge now!",
        "Your pets need your help, please come back!",
        "Your pets miss you, come and set a new highscore today!",
    };
    std::string notifTitle = "Skypaw Bounce";
    bool notifsSet = false;

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void GetTime();
    void SaveTime();
    void SetUpNotifications();
    void SetTimedNotification(int id, double hoursDelay, const std::string& title,
                              const std::string& content);
    void SetRepeatingNotification(int id, int hoursDelay, int hoursRepeat, const std::string& title,
                                  const std::string& content);

    // The stored form: year/month/day/hour/minute/second, decimal, no leading zeros.
    static std::string TimeText(const DateTime& t);
    // The date-time of a stored text; std::invalid_argument when it holds none.
    static DateTime ParseTimeText(const std::string& text, std::vector<std::string>& parts);
};

}  // namespace services
