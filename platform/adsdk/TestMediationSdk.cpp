/*
 * Plays the part of an advert mediation service with seeded random results, so game code can go
 * through fetching, showing and closing without real adverts. Each format has a slot that Fetch
 * fills after a delay and Show empties; closing the advert leads back to Fetch when automatic
 * fetching is on. Listeners are told through the callback queue and never inside the call that
 * caused the news. Pump drives both the screen's clock and the queue, so without it no fetch
 * finishes and no listener hears anything.
 */
#include "platform/adsdk/TestMediationSdk.h"

#include <cctype>
#include <utility>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/UISystem.h"

namespace platform {

using engine::AdFormat;

const std::array<const char*, 3> TestMediationSdk::kNetworks = {
    "Fernbrook Ads", "Lanternfish Media", "Tidewater Network"};

namespace {
// The start flag that turns automatic fetching off.
constexpr int kDisableAutoFetching = 1 << 0;

const char* KindOf(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Video:
            return "Video";
        case AdFormat::Incentivized:
            return "Rewarded video";
    }
    return "";
}

// The character test accepts capitals A to F as hexadecimal, so they are refused separately. The
// casts are needed because these functions are undefined for negative char values.
bool LooksLikePublisherId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c)) ||
            std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}
}  // namespace

TestMediationSdk::TestMediationSdk(Settings settings) : settings_(settings), rng_(settings.seed) {}

// A malformed id only logs a warning, and starting goes on.
void TestMediationSdk::Start(const std::string& publisherId, int flags) {
    if (!LooksLikePublisherId(publisherId))
        engine::EngineLog::LogWarning(
            "Test mediation: \"" + publisherId +
            "\" is not a publisher id of 32 lowercase hexadecimal digits");
    publisherId_ = publisherId;
    // Only the lowest bit counts: flags of 0 or 2 leave automatic fetching on, 1 or 3 turn it off.
    autoFetch_ = (flags & kDisableAutoFetching) == 0;
    ++starts_;
    if (autoFetch_)
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Video, AdFormat::Incentivized})
            Fetch(f);
}

void TestMediationSdk::SetNetworkListener(std::shared_ptr<engine::AdNetworkListener> listener) {
    network_ = std::move(listener);
}

void TestMediationSdk::SetDisplayListener(AdFormat format,
                                          std::shared_ptr<engine::AdDisplayListener> listener) {
    slot(format).listener = std::move(listener);
}

const char* TestMediationSdk::PickNetwork() {
    std::uniform_int_distribution<std::size_t> pick(0, kNetworks.size() - 1);
    return kNetworks[pick(rng_)];
}

void TestMediationSdk::Fetch(AdFormat f) {
    Slot& s = slot(f);
    ++s.fetches;
    // Before the start a fetch fails after the usual delay, so callers meet the same timing as
    // with a real failure.
    if (!started()) {
        Report(f, "fetch_failed", settings_.fetchDelay);
        return;
    }
    // A request is counted but otherwise ignored while one is under way or an advert is waiting,
    // so a slot never holds more than one.
    if (s.fetching || s.available) return;
    s.fetching = true;
    // The distribution requires a probability from 0 to 1, hence the clamp. Result and network are
    // drawn now and not in the callback, so the random sequence follows the order of the calls.
    std::bernoulli_distribution fills(std::clamp(settings_.fillRate, 0.0, 1.0));
    const bool filled = fills(rng_);
    const std::string network = PickNetwork();
    // The slot changes when the delay is over, but the reports queued inside wait for a later
    // frame, so the change comes before the listener hears of it.
    queue_.After(settings_.fetchDelay, [this, f, filled, network] {
        Slot& sl = slot(f);
        sl.fetching = false;
        sl.available = filled;
        sl.network = network;
        Report(f, filled ? "available" : "fetch_failed");
        ReportNetwork(network, filled ? "available" : "fetch_failed");
    });
}

bool TestMediationSdk::IsAvailable(AdFormat f) const { return slot(f).available; }

// Sets the slot directly and tells no listener. A network is picked if there is none, so that Show
// has a name to display.
void TestMediationSdk::SetAvailable(AdFormat f, bool available) {
    Slot& s = slot(f);
    s.available = available;
    s.fetching = false;
    if (available && s.network.empty()) s.network = PickNetwork();
}

void TestMediationSdk::Show(AdFormat f) {
    Slot& s = slot(f);
    ++s.showRequests;
    // A refused show leaves the slot as it was: an advert turned down because another is on screen
    // can still be shown later.
    if (!s.available || showing_ || settings_.failShows) {
        Report(f, "failed");
        if (!s.network.empty()) ReportNetwork(s.network, "failed");
        return;
    }
    // One fetched advert pays for one show.
    s.available = false;
    ++s.shows;
    showing_ = true;
    TestAdvertScreen::FullScreen ad;
    ad.network = s.network;
    ad.kind = KindOf(f);
    ad.personalised = consent();
    const bool video = f != AdFormat::Interstitial;
    ad.countdown = video ? settings_.videoSeconds : 0;
    // A self-closing video gets the same length as its countdown, so it ends as completed.
    if (settings_.autoClose)
        ad.autoClose = video ? settings_.videoSeconds : settings_.interstitialSeconds;
    screen_.ShowFullScreen(ad, [this, f](bool completed) { Closed(f, completed); });
    Report(f, "show");
    ReportNetwork(s.network, "show");
}

void TestMediationSdk::Closed(AdFormat f, bool completed) {
    showing_ = false;
    // The reward result is queued ahead of the hide report, and equal due times keep that order.
    if (f == AdFormat::Incentivized)
        Report(f, completed ? "incentivized_result_complete" : "incentivized_result_incomplete");
    Report(f, "hide");
    if (autoFetch_) Fetch(f);
}

void TestMediationSdk::ShowBanner(const engine::BannerShowOptions& options) {
    ++bannerShowRequests_;
    if (!started()) return;
    // The network is picked once and kept, so hiding and showing the banner again brings back the
    // same name.
    if (bannerNetwork_.empty()) bannerNetwork_ = PickNetwork();
    screen_.ShowBanner(bannerNetwork_ + (consent() ? "" : " - not personalised"),
                       options.position == "top");
}

void TestMediationSdk::HideBanner() {
    ++bannerHideRequests_;
    screen_.HideBanner();
}

// Leaves out untouched when no banner is showing. Both corners are converted and the size taken
// from their difference, so scaling and offset are both accounted for.
bool TestMediationSdk::GetBannerDimensions(engine::Rect& out) const {
    if (!screen_.bannerShowing()) return false;
    const engine::Rect r = screen_.bannerCanvasRect();
    auto& ui = engine::Engine::Get().ui();
    const engine::Vec2 a = ui.CanvasToScreen({r.x, r.y});
    const engine::Vec2 b = ui.CanvasToScreen({r.x + r.width, r.y + r.height});
    out = {a.x, a.y, b.x - a.x, b.y - a.y};
    return true;
}

void TestMediationSdk::SetConsent(bool personalisedAllowed) { consent_ = personalisedAllowed; }

void TestMediationSdk::Report(AdFormat f, const std::string& state, double delay) {
    queue_.After(delay, [this, f, state] {
        // The listener is looked up at delivery, so one set after the event still hears of it, and
        // without one nothing is counted in told. The local copy keeps it alive even if the
        // callback replaces it.
        if (auto l = slot(f).listener) {
            ++slot(f).told[state];
            l->OnAdState(state, "default");
        }
    });
}

void TestMediationSdk::ReportNetwork(const std::string& network, const std::string& callback) {
    queue_.After(0, [this, network, callback] {
        if (auto l = network_) l->OnNetworkCallback(network, callback);
    });
}

// When Tick closes an advert, the reports are queued in this same frame, so RunDue leaves them for
// the next one.
void TestMediationSdk::Pump() {
    screen_.Tick(engine::Engine::Get().time());
    queue_.RunDue();
}

}  // namespace platform
