/*
 * Owns up to three optional platform services, hands them out by reference and passes each frame's
 * pump on to those installed. Game code reaches them through accessors that throw when the slot is
 * empty, while Pump skips empty slots.
 */
#include "engine/ports/DeviceServices.h"

#include <stdexcept>
#include <string>

#include "engine/EngineLog.h"
#include "engine/ports/AdMediationSdk.h"
#include "engine/ports/JavaBridge.h"
#include "engine/ports/MobileAdsSdk.h"

namespace engine {

namespace {
template <typename T>
T& Installed(const std::unique_ptr<T>& p, const char* what) {
    if (!p) throw std::logic_error(std::string("No ") + what + " is installed in this engine");
    return *p;
}
}  // namespace

DeviceServices::DeviceServices() = default;
// Defined here because destroying the unique_ptr members needs the complete service types, which
// the header only forward-declares.
DeviceServices::~DeviceServices() { Clear(); }

AdMediationSdk& DeviceServices::mediation() const {
    return Installed(mediation_, "ad-mediation SDK");
}
MobileAdsSdk& DeviceServices::mobileAds() const { return Installed(mobileAds_, "mobile-ads SDK"); }
JavaBridge& DeviceServices::javaBridge() const { return Installed(javaBridge_, "Java bridge"); }
void DeviceServices::InstallMediation(std::unique_ptr<AdMediationSdk> sdk) {
    // Installing again destroys the earlier service, so references obtained from mediation()
    // before then dangle; a null pointer empties the slot.
    mediation_ = std::move(sdk);
}
void DeviceServices::InstallMobileAds(std::unique_ptr<MobileAdsSdk> sdk) {
    mobileAds_ = std::move(sdk);
}
void DeviceServices::InstallJavaBridge(std::unique_ptr<JavaBridge> bridge) {
    javaBridge_ = std::move(bridge);
}

// A backend's report reaches game code like any other callback: an exception ends only it.
void DeviceServices::Pump() {
    PlatformService* services[] = {mediation_.get(), mobileAds_.get(), javaBridge_.get()};
    for (PlatformService* s : services) {
        if (!s) continue;
        try {
            s->Pump();
        } catch (const std::exception& e) {
            EngineLog::LogError(std::string("Exception in a platform service: ") + e.what());
        }
    }
}

void DeviceServices::Clear() {
    // Resetting an empty slot does nothing, so the destructor can repeat an earlier Clear.
    javaBridge_.reset();
    mobileAds_.reset();
    mediation_.reset();
}

}  // namespace engine
