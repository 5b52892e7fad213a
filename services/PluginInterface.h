#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "engine/Ref.h"

namespace promo {
class BQHouseAdManager;
}

namespace services {

class GoogleAds;
class GoogleAdsVideo;
class GoogleAnalytics;
class GoogleAnalyticsAndroid;
class HeyZapManager;
class NativeManager;
class NativeManagerAndroid;
class NativeManagerIOS;
class PluginInterfaceAndroid;

// The registry of the service framework: each service is reached only through its getter, which
// creates it once on a named object of its own that survives scene loads.
class PluginInterface {
  public:
    using GoogleAnalytics = services::GoogleAnalytics;
    using GoogleAnalyticsAndroid = services::GoogleAnalyticsAndroid;
    using HeyZapManager = services::HeyZapManager;
    using BQHouseAdManager = promo::BQHouseAdManager;
    using GoogleAds = services::GoogleAds;
    using GoogleAdsVideo = services::GoogleAdsVideo;
    using NativeManager = services::NativeManager;
    using NativeManagerAndroid = services::NativeManagerAndroid;
    using NativeManagerIOS = services::NativeManagerIOS;

    virtual ~PluginInterface() = default;

    // The platform object, made on first use.
    static PluginInterfaceAndroid* Instance();
    // Never empty: a service whose object was destroyed is created again.
    static GoogleAnalytics* GoogleAnalyticsInstance();
    static GoogleAdsVideo* GoogleAdsVideosInstance();
    static GoogleAds* GoogleAdsInstance();
    static HeyZapManager* HeyZapInstance();
    static BQHouseAdManager* HouseAdInstance();
    static NativeManager* NativeInstance();

    // The configuration keys of the built-in "Keys" resource, read once per process. Lookups take
    // a path of section and key ("GoogleAds/AndroidBannerKey"); a missing resource, bad JSON or a
    // path that names no member throws std::runtime_error to the caller.
    static void LoadKeys();
    static std::string GetKey(const std::string& path);
    // An array at the path; nothing when only the last segment names no member.
    static std::optional<nlohmann::json> GetArray(const std::string& path);
    static std::string GetPackageName();
    static bool KeysLoaded();
    // Drops the cached tree, as a new process starts without it: the next lookup reads the
    // resource again. For tests that run many engines in one process.
    static void ForgetKeys();

  private:
    static std::unique_ptr<PluginInterfaceAndroid> instance;
    static engine::Ref<GoogleAnalytics> googleAnalyticsInstance;
    static engine::Ref<GoogleAdsVideo> adVideosInstance;
    static engine::Ref<GoogleAds> adInstance;
    static engine::Ref<HeyZapManager> heyZapInstance;
    static engine::Ref<BQHouseAdManager> m_HouseAdInstance;
    static engine::Ref<NativeManager> nativeInstance;
};

}  // namespace services
