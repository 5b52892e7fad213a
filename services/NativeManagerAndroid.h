#pragma once
#include <memory>
#include <string>

#include "engine/ports/JavaBridge.h"
#include "services/NativeManager.h"

namespace services {

// Device services through the notifications-manager plug-in.
class NativeManagerAndroid : public NativeManager {
  public:
    static constexpr const char* kJavaClass =
        "com.brightquill.gameplugins.notifications.NotificationManager";

    std::shared_ptr<engine::JavaObject> nativeManager;

    void Awake() override;
    void CancelNotifications() override;
    void SetNotification(int id, DateTime when, const std::string& title,
                         const std::string& contents) override;
    void SetNotificationRepeating(int id, DateTime firstNotifStartDate, int repeatingFrequency,
                                  const std::string& title, const std::string& contents) override;
    void OpenStoreToApp(const std::string& appLink) override;
    void OpenStoreToRate() override;

    // Seconds from 1970-01-01 00:00:00 to when, both read as they are: no zone conversion.
    static double GetTime(DateTime when);
    // The trigger-time text passed to the plug-in: whole seconds, in full.
    static std::string TriggerText(DateTime when);

  private:
    engine::JavaObject& Manager();
    // Schedules nothing for a time less than a minute ahead; true when the call was made.
    bool Schedule(const char* startLine, const char* method, int id, DateTime when,
                  const std::string* frequency, const std::string& title,
                  const std::string& contents);
};

}  // namespace services
