#pragma once
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class SceneObject;
class Text;
class Image;
class Button;
}  // namespace engine

namespace platform {

// What a test-mode network puts on the screen: one full-screen advert at a time (with a
// countdown for videos) and one banner strip. It is made of the engine's UI widgets on canvases
// above the game's, kept across scene loads, so every front end draws it and taps reach its
// close button the way they reach the game's buttons.
class TestAdvertScreen {
  public:
    struct FullScreen {
        std::string network;
        std::string kind;       // "Interstitial", "Rewarded video" …
        double countdown = 0;   // seconds until the reward is earned; 0: nothing to earn
        double autoClose = -1;  // close by itself after this many seconds; < 0: only by a tap
        bool personalised = true;
    };
    // completed: a countdown ran to its end before the advert closed.
    using Closed = std::function<void(bool completed)>;

    explicit TestAdvertScreen(std::string prefix);
    ~TestAdvertScreen();
    TestAdvertScreen(const TestAdvertScreen&) = delete;
    TestAdvertScreen& operator=(const TestAdvertScreen&) = delete;

    void ShowFullScreen(const FullScreen& advert, Closed onClosed);
    bool fullScreenShowing() const;
    // The close button's click: ends the advert now.
    void Close();
    // Advances the countdown and the self-closing by the time since the last call.
    void Tick(double now);

    void ShowBanner(const std::string& network, bool top);
    void HideBanner();
    bool bannerShowing() const;
    // The banner's rect in canvas reference units.
    engine::Rect bannerCanvasRect() const;

    static constexpr float kBannerHeight = 90;

  private:
    void Finish();

    std::string prefix_;
    engine::Ref<engine::SceneObject> fullScreen_;
    engine::Ref<engine::Text> countdownText_;
    engine::Ref<engine::Image> progress_;
    engine::Ref<engine::SceneObject> banner_;
    engine::Ref<engine::Button> strip_;
    engine::Rect bannerRect_;
    Closed onClosed_;
    double countdown_ = 0;
    double remaining_ = 0;
    double autoClose_ = -1;
    double shownFor_ = 0;
    double lastTick_ = -1;
};

}  // namespace platform
