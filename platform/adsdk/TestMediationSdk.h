#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/ports/AdMediationSdk.h"
#include "platform/adsdk/CallbackQueue.h"
#include "platform/adsdk/TestAdvertScreen.h"

namespace platform {

// An ad-mediation SDK in test mode: it mediates between a few made-up networks, fills fetches
// after a delay, and shows its adverts on the screen through TestAdvertScreen.
class TestMediationSdk : public engine::AdMediationSdk {
  public:
    struct Settings {
        double fetchDelay = 1.5;         // seconds from a fetch to its answer
        double fillRate = 1.0;           // share of fetches that get an advert
        bool failShows = false;          // every show fails
        double interstitialSeconds = 3;  // a self-closing interstitial's time on screen
        double videoSeconds = 5;         // a video's countdown
        bool autoClose = false;          // adverts close by themselves (no one is there to tap)
        std::uint64_t seed = 1;
    };

    explicit TestMediationSdk(Settings settings);
    TestMediationSdk() : TestMediationSdk(Settings{}) {}

    void Start(const std::string& publisherId, int flags) override;
    void SetNetworkListener(std::shared_ptr<engine::AdNetworkListener> listener) override;
    void SetDisplayListener(engine::AdFormat format,
                            std::shared_ptr<engine::AdDisplayListener> listener) override;
    void Fetch(engine::AdFormat format) override;
    bool IsAvailable(engine::AdFormat format) const override;
    void Show(engine::AdFormat format) override;
    void ShowBanner(const engine::BannerShowOptions& options) override;
    void HideBanner() override;
    bool GetBannerDimensions(engine::Rect& out) const override;
    void SetConsent(bool personalisedAllowed) override;
    void Pump() override;

    Settings& settings() { return settings_; }
    bool started() const { return starts_ > 0; }
    int starts() const { return starts_; }
    const std::string& publisherId() const { return publisherId_; }
    // Personalised adverts: the last consent flag set, and without one the network's own default
    // (personalised), as for a player outside the consent region who is never asked.
    bool consent() const { return consent_.value_or(true); }
    std::optional<bool> consentFlag() const { return consent_; }
    int fetches(engine::AdFormat f) const { return slot(f).fetches; }
    int shows(engine::AdFormat f) const { return slot(f).shows; }
    int showRequests(engine::AdFormat f) const { return slot(f).showRequests; }
    // How often the format's listener has been told the state ("show", "hide", ...).
    int told(engine::AdFormat f, const std::string& state) const {
        auto it = slot(f).told.find(state);
        return it == slot(f).told.end() ? 0 : it->second;
    }
    int bannerShowRequests() const { return bannerShowRequests_; }
    int bannerHideRequests() const { return bannerHideRequests_; }
    // Fills the format at once (or empties it), as a fetch answered this moment would.
    void SetAvailable(engine::AdFormat f, bool available);
    std::shared_ptr<engine::AdDisplayListener> displayListener(engine::AdFormat f) const {
        return slot(f).listener;
    }
    std::shared_ptr<engine::AdNetworkListener> networkListener() const { return network_; }
    const TestAdvertScreen& screen() const { return screen_; }
    // The close button's tap, for callers without a pointer.
    void CloseAdvert() { screen_.Close(); }

    static const std::array<const char*, 3> kNetworks;

  private:
    struct Slot {
        std::shared_ptr<engine::AdDisplayListener> listener;
        bool fetching = false;
        bool available = false;
        std::string network;  // the network that filled it
        int fetches = 0;
        int shows = 0;
        int showRequests = 0;
        std::map<std::string, int> told;
    };
    Slot& slot(engine::AdFormat f) { return slots_[static_cast<std::size_t>(f)]; }
    const Slot& slot(engine::AdFormat f) const { return slots_[static_cast<std::size_t>(f)]; }
    // Queues a state for the format's listener (the one registered when it is delivered).
    void Report(engine::AdFormat f, const std::string& state, double delay = 0);
    void ReportNetwork(const std::string& network, const std::string& callback);
    void Closed(engine::AdFormat f, bool completed);
    const char* PickNetwork();

    Settings settings_;
    std::mt19937_64 rng_;
    std::array<Slot, 3> slots_;
    std::shared_ptr<engine::AdNetworkListener> network_;
    CallbackQueue queue_;
    TestAdvertScreen screen_{"Mediation"};
    std::string publisherId_;
    int starts_ = 0;
    bool autoFetch_ = true;
    std::optional<bool> consent_;
    bool showing_ = false;
    std::string bannerNetwork_;
    int bannerShowRequests_ = 0;
    int bannerHideRequests_ = 0;
};

}  // namespace platform
