#pragma once
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/ports/PlatformService.h"

namespace engine {

// The formats a mediation network fetches and shows full screen.
enum class AdFormat { Interstitial, Video, Incentivized };

// Told what happens to one format's adverts: a state such as "show", "hide", "available",
// "fetch_failed", "failed", "incentivized_result_complete", and the tag of the request.
class AdDisplayListener {
  public:
    virtual ~AdDisplayListener() = default;
    virtual void OnAdState(const std::string& state, const std::string& tag) = 0;
};

// Told what the networks behind the mediation do: the network's name and a callback name.
class AdNetworkListener {
  public:
    virtual ~AdNetworkListener() = default;
    virtual void OnNetworkCallback(const std::string& network, const std::string& callback) = 0;
};

struct BannerShowOptions {
    std::string position;  // "bottom" or "top"
};

// An ad-mediation SDK: started with a publisher id, it fetches, shows and reports adverts of
// each format and shows one banner. Listener calls never arrive inside the call that caused them.
class AdMediationSdk : public PlatformService {
  public:
    virtual void Start(const std::string& publisherId, int flags) = 0;
    virtual void SetNetworkListener(std::shared_ptr<AdNetworkListener> listener) = 0;
    // Replaces the format's earlier listener.
    virtual void SetDisplayListener(AdFormat format,
                                    std::shared_ptr<AdDisplayListener> listener) = 0;
    virtual void Fetch(AdFormat format) = 0;
    virtual bool IsAvailable(AdFormat format) const = 0;
    virtual void Show(AdFormat format) = 0;
    virtual void ShowBanner(const BannerShowOptions& options) = 0;
    virtual void HideBanner() = 0;
    // The banner's rect in screen pixels; false (rect untouched) while none is on screen.
    virtual bool GetBannerDimensions(Rect& out) const = 0;
    // Personalised adverts only with the player's consent.
    virtual void SetConsent(bool personalisedAllowed) = 0;
};

}  // namespace engine
