/*
 * Builds test adverts out of UI objects and runs their timing. ShowFullScreen creates the canvas
 * and stores the closing callback, Tick moves the clock on, and both the close button and the
 * timer end in Finish, which tears the advert down and reports whether its countdown was
 * completed. The banner is separate: it has its own canvas and no timing, and it stays until it is
 * hidden or replaced. Tick has to be called regularly, or countdowns and self-closing stand still.
 */
#include "platform/adsdk/TestAdvertScreen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/FalseWarnings.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/UiAnchor.h"
#include "engine/UiKit.h"

namespace platform {

using engine::Color;
using engine::Rect;
using engine::SceneObject;

namespace {

// Above every canvas the game makes.
constexpr int kFullScreenOrder = 30000;
// Lower than the full-screen order, so a full-screen advert covers the banner.
constexpr int kBannerOrder = 29000;

// The canvas outlives scene changes, so whoever asks for one has to destroy it.
SceneObject* NewCanvas(const std::string& name, int order) {
    auto* o = SceneObject::Create(name);
    o->AddComponent<engine::Canvas>()->sortingOrder = order;
    SceneObject::DontDestroyOnLoad(o);
    return o;
}

// The advert's panels leave clicks to its buttons.
engine::Image* Panel(SceneObject* parent, const char* name, Rect r, Color c, const char* shape) {
    auto* img = engine::ui::Panel(parent, name, r, c, shape);
    img->raycastTarget = false;
    return img;
}

using engine::ui::Label;

const Color kBackdrop{0.09f, 0.10f, 0.20f, 1};
const Color kCard{0.20f, 0.36f, 0.78f, 1};
const Color kWhite{1, 1, 1, 1};
const Color kDim{0.75f, 0.80f, 0.95f, 1};
const Color kGold{1.0f, 0.80f, 0.20f, 1};

// Rounds up, so 4.2 seconds left reads 5 and the text changes to the earned message only at zero.
// The tiny subtraction stops a rounding error just above 4 from showing as 5.
std::string CountdownText(double remaining) {
    if (remaining <= 0) return "Reward earned";
    return "Reward in " + std::to_string(static_cast<int>(std::ceil(remaining - 1e-9)));
}

}  // namespace

TestAdvertScreen::TestAdvertScreen(std::string prefix) : prefix_(std::move(prefix)) {}

// The engine may already be gone at shutdown, and its objects can then no longer be destroyed
// through it. A pending closing callback is not run.
TestAdvertScreen::~TestAdvertScreen() {
    if (engine::Engine::TryGet()) {
        if (fullScreen_) SceneObject::Destroy(fullScreen_.get());
        if (banner_) SceneObject::Destroy(banner_.get());
    }
}

// An advert still on screen is replaced without its callback being run, so callers that need every
// close reported must wait for the first to end.
void TestAdvertScreen::ShowFullScreen(const FullScreen& advert, Closed onClosed) {
    if (fullScreen_) SceneObject::Destroy(fullScreen_.get());
    onClosed_ = std::move(onClosed);
    // countdown_ keeps the full length for the progress bar, while remaining_ runs down.
    countdown_ = remaining_ = advert.countdown;
    autoClose_ = advert.autoClose;
    shownFor_ = 0;
    // Starts the clock at the moment of showing; otherwise the first Tick would also count time
    // from before the advert.
    lastTick_ = engine::Engine::Get().time();

    SceneObject* root = NewCanvas(prefix_ + "Advert", kFullScreenOrder);
    fullScreen_ = root;
    const Rect screen{0, 0, engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight};
    auto* backdrop = Panel(root, "Backdrop", screen, kBackdrop, "rect");
    // A clear button without a handler over it all takes every tap, so none reaches the game.
    auto* blocker = SceneObject::Create("Blocker", root)->AddComponent<engine::Button>();
    blocker->rect = screen;
    blocker->color = {0, 0, 0, 0};
    // Both cover the whole window, whatever its shape.
    for (engine::Component* c :
         {static_cast<engine::Component*>(backdrop), static_cast<engine::Component*>(blocker)}) {
        auto* fill = c->gameObject()->AddComponent<engine::UiAnchor>();
        fill->stretchX = fill->stretchY = true;
    }

    Label(root, "Network", {40, 120, 640, 60}, advert.network, 40, kDim);
    Panel(root, "Card", {80, 360, 560, 460}, kCard, "rounded");
    Label(root, "Title", {80, 450, 560, 110}, "Test advert", 76, kWhite);
    Label(root, "Kind", {80, 580, 560, 60}, advert.kind, 40, kWhite);
    Label(root, "Personalised", {80, 660, 560, 50},
          advert.personalised ? "Personalised" : "Not personalised", 30, kDim);
    // Adverts with nothing to earn get no bar or text, which is why Tick tests both before using
    // them.
    if (countdown_ > 0) {
        Panel(root, "ProgressTrack", {120, 930, 480, 24}, {1, 1, 1, 0.18f}, "rounded");
        progress_ = Panel(root, "Progress", {120, 930, 480, 24}, kGold, "rounded");
        progress_->fillMethod = engine::FillMethod::Horizontal;
        progress_->fillAmount = 0;
        countdownText_ =
            Label(root, "Countdown", {80, 980, 560, 70}, CountdownText(remaining_), 48, kWhite);
    }
    auto* close = SceneObject::Create("Close", root)->AddComponent<engine::Button>();
    close->rect = {610, 40, 80, 80};
    close->color = {1, 1, 1, 0.22f};
    SKYPAW_FALSE_RESTRICT_WARNING_OFF
    close->label = "X";
    SKYPAW_FALSE_RESTRICT_WARNING_ON
    Label(close->gameObject(), "Text", {0, 0, 80, 80}, "X", 48, kWhite);
    // The handler holds a plain pointer to this screen, so the button must not outlive it; the
    // destructor removes the canvas for that reason.
    close->AddListener([this] { Close(); });
}

bool TestAdvertScreen::fullScreenShowing() const { return static_cast<bool>(fullScreen_); }

void TestAdvertScreen::Close() {
    // A click that arrives after the advert has ended does nothing.
    if (fullScreen_) Finish();
}

// The order matters. The result is read first, then the advert is cleared, and the callback is
// moved out before it runs, so it can show another advert at once without its new callback being
// wiped.
void TestAdvertScreen::Finish() {
    // An advert without a countdown also has zero remaining, so the first test keeps it from
    // counting as completed.
    const bool completed = countdown_ > 0 && remaining_ <= 0;
    SceneObject::Destroy(fullScreen_.get());
    fullScreen_.reset();
    countdownText_.reset();
    progress_.reset();
    Closed done = std::move(onClosed_);
    onClosed_ = nullptr;
    if (done) done(completed);
}

void TestAdvertScreen::Tick(double now) {
    // A negative lastTick_ means there was no earlier call, and a clock that steps back counts as
    // no time passing.
    const double dt = lastTick_ < 0 ? 0 : std::max(0.0, now - lastTick_);
    lastTick_ = now;
    if (!fullScreen_) return;
    shownFor_ += dt;
    if (countdown_ > 0) {
        // Frame steps do not add up exactly; a hair short of the end counts as the end.
        remaining_ = countdown_ - shownFor_;
        if (remaining_ < 1e-6) remaining_ = 0;
        if (countdownText_) countdownText_->text = CountdownText(remaining_);
        // After 2 of 5 seconds, 3 remain and the bar is filled to 1 - 3/5 = 0.4.
        if (progress_) progress_->fillAmount = static_cast<float>(1.0 - remaining_ / countdown_);
    }
    // Tested after the countdown is updated, so an advert whose countdown and self-closing time
    // are both 5 seconds closes as completed.
    if (autoClose_ >= 0 && shownFor_ + 1e-9 >= autoClose_) Finish();
}

// Any earlier banner is removed first, so a new network name or position means building the strip
// afresh.
void TestAdvertScreen::ShowBanner(const std::string& network, bool top) {
    HideBanner();
    SceneObject* root = NewCanvas(prefix_ + "Banner", kBannerOrder);
    banner_ = root;
    // A real banner sits on the window's edge and spans its width, whatever its shape.
    const float pin = top ? -1.0f : 1.0f;
    root->AddComponent<engine::UiAnchor>()->pin.y = pin;
    // Canvas y grows downwards: the top strip starts at 0 and the bottom one 90 units above the
    // reference height.
    const float y = top ? 0 : engine::Canvas::kReferenceHeight - kBannerHeight;
    bannerRect_ = {0, y, engine::Canvas::kReferenceWidth, kBannerHeight};
    // A button without a handler, so a tap on the strip does not fall through to the game.
    auto* strip = SceneObject::Create("Strip", root)->AddComponent<engine::Button>();
    strip->rect = bannerRect_;
    strip_ = strip;
    strip->color = {0.97f, 0.97f, 1.0f, 1};
    // A thin line on the side facing the game: from 86 to 90 for a top banner, and along the
    // strip's upper side for a bottom one.
    auto* edge = Panel(root, "Edge",
                       {0, top ? y + kBannerHeight - 4 : y, engine::Canvas::kReferenceWidth, 4},
                       {0.20f, 0.36f, 0.78f, 1}, "rect");
    for (engine::Component* c :
         {static_cast<engine::Component*>(strip), static_cast<engine::Component*>(edge)}) {
        auto* across = c->gameObject()->AddComponent<engine::UiAnchor>();
        across->pin.y = pin;
        across->stretchX = true;
    }
    Label(root, "Title", {20, y + 12, 680, 44}, "Test banner", 34, {0.16f, 0.18f, 0.30f, 1});
    Label(root, "Network", {20, y + 54, 680, 34}, network, 26, {0.35f, 0.38f, 0.50f, 1});
}

void TestAdvertScreen::HideBanner() {
    if (banner_) SceneObject::Destroy(banner_.get());
    banner_.reset();
}

bool TestAdvertScreen::bannerShowing() const { return static_cast<bool>(banner_); }

// The live strip knows where its anchor has put it on this window; the stored rectangle is only
// the unanchored layout, used when there is no strip.
Rect TestAdvertScreen::bannerCanvasRect() const {
    return strip_ ? strip_->CanvasRect() : bannerRect_;
}

}  // namespace platform
