#pragma once
#include <memory>

namespace engine {

class AdMediationSdk;
class MobileAdsSdk;
class JavaBridge;

// The services a front end installs from outside the game: the two advert networks and the
// device bridge. The engine pumps each installed one once a frame and drops them after its
// objects, since a component may still hand its advert views back to their SDK.
class DeviceServices {
  public:
    DeviceServices();
    ~DeviceServices();
    DeviceServices(const DeviceServices&) = delete;
    DeviceServices& operator=(const DeviceServices&) = delete;

    // Asking for one that was never installed throws std::logic_error.
    AdMediationSdk& mediation() const;
    MobileAdsSdk& mobileAds() const;
    JavaBridge& javaBridge() const;
    void InstallMediation(std::unique_ptr<AdMediationSdk> sdk);
    void InstallMobileAds(std::unique_ptr<MobileAdsSdk> sdk);
    void InstallJavaBridge(std::unique_ptr<JavaBridge> bridge);

    // Lets each report what happened since the last frame; an exception ends only its report.
    void Pump();
    // Drops them all, the bridge first.
    void Clear();

  private:
    std::unique_ptr<AdMediationSdk> mediation_;
    std::unique_ptr<MobileAdsSdk> mobileAds_;
    std::unique_ptr<JavaBridge> javaBridge_;
};

}  // namespace engine
