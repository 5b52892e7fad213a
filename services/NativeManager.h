#pragma once
#include <string>

#include "engine/Component.h"
#include "services/DateTime.h"

namespace services {

// Device services: local notifications and store links. The base does nothing; the platform
// variants reach the device.
class NativeManager : public engine::Component {
  public:
    bool hasRated = false;

    virtual void RequestNotificationPermission() {}
    virtual void CancelNotifications() {}
    virtual void SetNotification(int id, DateTime when, const std::string& title,
                                 const std::string& contents);
    virtual void SetNotificationRepeating(int id, DateTime firstNotifStartDate,
                                          int repeatingFrequency, const std::string& title,
                                          const std::string& contents);
    virtual void OpenStoreToApp(const std::string& app);
    virtual void OpenStoreToRate() {}
};

}  // namespace services
