/*
 * Gives the device-service base class empty bodies, so these notification and store calls do
 * nothing unless overridden.
 */
#include "services/NativeManager.h"

namespace services {

void NativeManager::SetNotification(int, DateTime, const std::string&, const std::string&) {}
void NativeManager::SetNotificationRepeating(int, DateTime, int, const std::string&,
                                             const std::string&) {}
void NativeManager::OpenStoreToApp(const std::string&) {}

}  // namespace services
