#pragma once
#include "engine/Ref.h"
#include "services/GoogleAnalytics.h"
#include "services/GoogleAnalyticsAndroid.h"
#include "services/HeyZapManager.h"

namespace services {

// The registry of the service framework: each service is reached only through its getter, which
// creates it once on a named object of its own that survives scene loads.
class PluginInterface {
  public:
    using GoogleAnalytics = services::GoogleAnalytics;
    using GoogleAnalyticsAndroid = services::GoogleAnalyticsAndroid;
    using HeyZapManager = services::HeyZapManager;

    // Never empty: a service whose object was destroyed is created again.
    static GoogleAnalytics* GoogleAnalyticsInstance();
    static HeyZapManager* HeyZapInstance();

  private:
    static engine::Ref<GoogleAnalytics> googleAnalyticsInstance;
    static engine::Ref<HeyZapManager> heyZapInstance;
};

}  // namespace services
