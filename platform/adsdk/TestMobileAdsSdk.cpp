/*
 * Plays the part of a mobile-ads SDK: a view asks for a load, Load decides by chance whether it is
 * filled and queues the answer, and Pump later delivers it to the view. Full-screen adverts must
 * pass TakeForShow before they reach the screen, which the views share along with the settings,
 * the random generator and the queue. The views hold a plain reference to the SDK, so it has to
 * outlive them.
 */
#include "platform/adsdk/TestMobileAdsSdk.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"

namespace platform {

namespace {
const char* kNoFill = "No fill";
}

// A banner view: loads, then shows and hides the one banner strip.
class TestMobileAdsSdk::Banner : public engine::BannerView {
  public:
    Banner(TestMobileAdsSdk& sdk, std::string unit, bool top)
        : sdk_(sdk), unit_(std::move(unit)), top_(top) {}
    // Queued load answers share the flag and can outlive the view. The strip is taken down only if
    // this view put it up, so deleting a view that is not showing leaves the strip alone.
    ~Banner() override {
        *life_ = false;
        if (showing_) sdk_.screen().HideBanner();
    }
    void LoadAd(const engine::AdRequest&) override {
        sdk_.Load([this, life = life_](bool filled) {
            if (!*life) return;
            if (filled)
                OnAdLoaded.Raise();
            else
                OnAdFailedToLoad.Raise(kNoFill);
        });
    }
    void Show() override {
        showing_ = true;
        sdk_.screen().ShowBanner(std::string(kNetwork) + " - " + unit_, top_);
    }
    void Hide() override {
        if (showing_) sdk_.screen().HideBanner();
        showing_ = false;
    }

  private:
    TestMobileAdsSdk& sdk_;
    std::string unit_;
    bool top_;
    bool showing_ = false;
    // Cleared when the view goes, so a load answered later finds nothing to tell.
    std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

class TestMobileAdsSdk::Interstitial : public engine::InterstitialAd {
  public:
    Interstitial(TestMobileAdsSdk& sdk, std::string unit) : sdk_(sdk), unit_(std::move(unit)) {}
    ~Interstitial() override { *life_ = false; }
    void LoadAd(const engine::AdRequest&) override {
        // An unfilled answer sets loaded_ to false and raises no event, so the owner learns of it
        // through IsLoaded.
        sdk_.Load([life = life_, this](bool filled) {
            if (*life) loaded_ = filled;
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        TestAdvertScreen::FullScreen ad;
        if (!sdk_.TakeForShow(loaded_, unit_, "Interstitial", ad)) return;
        if (sdk_.settings().autoClose) ad.autoClose = sdk_.settings().interstitialSeconds;
        sdk_.screen().ShowFullScreen(ad, nullptr);
    }

  private:
    TestMobileAdsSdk& sdk_;
    std::string unit_;
    bool loaded_ = false;
    std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

class TestMobileAdsSdk::RewardedVideo : public engine::RewardBasedVideoAd {
  public:
    explicit RewardedVideo(TestMobileAdsSdk& sdk) : sdk_(sdk) {}
    void LoadAd(const engine::AdRequest&, const std::string& unitId) override {
        unit_ = unitId;
        // No life flag here: the SDK owns this object, never replaces it, and runs its queue only
        // from Pump.
        sdk_.Load([this](bool filled) {
            loaded_ = filled;
            if (!filled) OnAdFailedToLoad.Raise(kNoFill);
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        TestAdvertScreen::FullScreen ad;
        if (!sdk_.TakeForShow(loaded_, unit_, "Rewarded video", ad)) return;
        ad.countdown = sdk_.settings().videoSeconds;
        if (sdk_.settings().autoClose) ad.autoClose = ad.countdown;
        // The outcome goes through Later, so handlers run from the queue and not inside the
        // screen's callback. The reward is raised before the close, so a close handler can already
        // tell whether it was earned.
        sdk_.screen().ShowFullScreen(ad, [this](bool completed) {
            sdk_.Later([this, completed] {
                if (completed) OnAdRewarded.Raise(engine::AdReward{"coins", 1});
                OnAdClosed.Raise();
            });
        });
        sdk_.Later([this] { OnAdOpening.Raise(); });
    }

  private:
    TestMobileAdsSdk& sdk_;
    std::string unit_;
    bool loaded_ = false;
};

TestMobileAdsSdk::TestMobileAdsSdk(Settings settings) : settings_(settings), rng_(settings.seed) {}

// Defaulted here because deleting rewarded_ needs the complete RewardedVideo, which the header
// only declares.
TestMobileAdsSdk::~TestMobileAdsSdk() = default;

bool TestMobileAdsSdk::TakeForShow(bool& loaded, const std::string& unit, const char* kind,
                                   TestAdvertScreen::FullScreen& ad) {
    if (!loaded || screen_.fullScreenShowing()) return false;
    // This is the view's own flag: clearing it spends the advert, so one filled load serves one
    // show.
    loaded = false;
    ad.network = std::string(kNetwork) + " - " + unit;
    ad.kind = kind;
    return true;
}

void TestMobileAdsSdk::Load(std::function<void(bool)> answer) {
    ++loads_;
    std::bernoulli_distribution fills(std::clamp(settings_.fillRate, 0.0, 1.0));
    // Drawn at the request, not at the answer, so the same seed and order of loads give the same
    // fills, and a later change of fillRate leaves waiting loads as they are.
    const bool filled = fills(rng_);
    queue_.After(settings_.loadDelay, [answer = std::move(answer), filled] { answer(filled); });
}

std::unique_ptr<engine::BannerView> TestMobileAdsSdk::NewBannerView(const std::string& unitId,
                                                                    engine::AdSize,
                                                                    engine::AdPosition position) {
    ++bannerViews_;
    return std::make_unique<Banner>(*this, unitId, position == engine::AdPosition::Top);
}

std::unique_ptr<engine::InterstitialAd> TestMobileAdsSdk::NewInterstitial(
    const std::string& unitId) {
    return std::make_unique<Interstitial>(*this, unitId);
}

engine::RewardBasedVideoAd& TestMobileAdsSdk::RewardBasedVideoInstance() {
    if (!rewarded_) rewarded_ = std::make_unique<RewardedVideo>(*this);
    return *rewarded_;
}

void TestMobileAdsSdk::Pump() {
    // The screen goes first, so anything its tick reports is in the queue before the due callbacks
    // run.
    screen_.Tick(engine::Engine::Get().time());
    queue_.RunDue();
}

}  // namespace platform
