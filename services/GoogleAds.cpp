/*
 * Creates banners and one interstitial through the engine's mobile-ads SDK, owns them and shows
 * them on request. Create makes the banners first and then the interstitial, each of which starts
 * loading at once. Banner calls go through one checked lookup by index, and a single flag records
 * whether a banner is showing. After each request to show the interstitial, a timed task loads it
 * again with the stored request.
 */
#include "services/GoogleAds.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Printable.h"
#include "engine/Ref.h"
#include "services/PluginInterface.h"

namespace services {

using engine::EngineLog;

namespace {
engine::MobileAdsSdk& Sdk() { return engine::Engine::Get().devices().mobileAds(); }
}  // namespace

void GoogleAds::Create(const std::vector<std::string>* bannerKeys) {
    // Only a null pointer selects the configured key; an empty list creates no banner. The loop
    // index matches the new banner's slot as long as bannerView was empty before.
    if (bannerKeys) {
        for (std::size_t i = 0; i < bannerKeys->size(); ++i)
            CreateBanner(static_cast<int>(i), (*bannerKeys)[i]);
    } else {
        CreateBanner(0, PluginInterface::GetKey("GoogleAds/AndroidBannerKey"));
    }
    CreateInterstitial(PluginInterface::GetKey("GoogleAds/AndroidInterstitialKey"));
}

// The operation only names the caller in the error text. The negative test comes first because the
// cast would turn -1 into a huge index.
engine::BannerView& GoogleAds::Banner(int index, const char* operation) {
    if (index < 0 || static_cast<std::size_t>(index) >= bannerView.size())
        throw std::out_of_range(std::string("GoogleAds.") + operation + ": no banner " +
                                std::to_string(index) + " (there are " +
                                std::to_string(bannerView.size()) + ")");
    return *bannerView[static_cast<std::size_t>(index)];
}

void GoogleAds::CreateBanner(int bannerIndex, const std::string& key) {
    bannerView.push_back(Sdk().NewBannerView(key, Sdk().SmartBanner(), engine::AdPosition::Bottom));
    // The banner at bannerIndex is loaded and hooked: the new one when banners are made in order.
    engine::BannerView& banner = Banner(bannerIndex, "CreateBanner");
    banner.LoadAd(engine::AdRequest{});
    // The handlers hold a reference that tests false once this component is gone, so a late SDK
    // event does not reach a dead object.
    engine::Ref<GoogleAds> self(this);
    banner.OnAdLoaded.Add([self] {
        if (self) self->HandleOnAdLoaded();
    });
    banner.OnAdFailedToLoad.Add([self](const std::string& message) {
        if (self) self->HandleOnAdFailedToLoad(message);
    });
}

void GoogleAds::ShowBanner(int index) {
    // While the flag is set the call ends here, before the index is checked.
    if (isBannerShowing) return;
    Banner(index, "ShowBanner").Show();
    isBannerShowing = true;
}

void GoogleAds::HideBanner(int index) {
    Banner(index, "HideBanner").Hide();
    isBannerShowing = false;
}

int GoogleAds::GetBannerHeight() { return Sdk().SmartBanner().height; }

void GoogleAds::HandleOnAdLoaded() { EngineLog::Log("OnAdLoaded event received."); }

void GoogleAds::HandleOnAdFailedToLoad(const std::string& message) {
    EngineLog::Log("BannerAd Failed to load: " + engine::Printable(message, 300));
}

void GoogleAds::CreateInterstitial(const std::string& key) {
    // Assigning the new interstitial destroys an earlier one. The request is kept as a member
    // because LoadNewInterstitial uses it again.
    interstitial = Sdk().NewInterstitial(key);
    request = engine::AdRequest{};
    interstitial->LoadAd(request);
}

bool GoogleAds::IsInterstitialReady() { return interstitial && interstitial->IsLoaded(); }

void GoogleAds::ShowIntersitial() {
    if (IsInterstitialReady())
        interstitial->Show();
    else
        EngineLog::Log("Interstitial not ready");
    // The reload is started in both cases, so an interstitial that was not ready gets another load
    // as well.
    StartTask(LoadNewInterstitial());
}

engine::TimedTask GoogleAds::LoadNewInterstitial() {
    co_await engine::WaitSeconds(kReloadDelay);
    // Tested after the wait, because ShowIntersitial starts this task even when no interstitial
    // was created.
    if (interstitial) interstitial->LoadAd(request);
}

}  // namespace services
