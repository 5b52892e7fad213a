// What the window hands the game: the mouse as finger 0, clicks on buttons, pause on focus loss,
// quit on close, and a silent run when there is no sound device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "desktop/DesktopFixture.h"
#include "engine/AudioSource.h"
#include "engine/AudioSystem.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "support/ScopedEnv.h"

namespace desktop_tests {
namespace {

// Notes what a component can read of the input in each Update, and the pause and quit callbacks,
// so that a test can compare them after the run. `phases` and `ids` grow together, one entry per
// touch per frame, so a touch seen in several frames gives several entries. `mouse`, `width` and
// `height` are overwritten and keep the last frame's values.
class Recorder : public engine::Component {
  public:
    std::vector<engine::TouchPhase> phases;
    std::vector<int> ids;
    std::vector<bool> pauses;
    bool quit = false;
    bool mouse = false;
    int width = 0, height = 0;
    void Update() override {
        auto& in = engine::Engine::Get().input();
        mouse = in.mousePresent();
        width = in.screenWidth();
        height = in.screenHeight();
        for (auto& t : in.touches()) {
            phases.push_back(t.phase);
            ids.push_back(t.fingerId);
        }
    }
    void OnApplicationPause(bool p) override { pauses.push_back(p); }
    void OnApplicationQuit() override { quit = true; }
};

// Queues a mouse event as if the user had made it. SDL copies the event into its queue, so the
// local may go at once, and the call is allowed from another thread, which the focus test relies
// on. Motion carries the left button as held, making it a drag and not a hover.
void Push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
    }
    SDL_PushEvent(&e);
}

void PushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

class WindowEventsTest : public DesktopFixture {};

TEST_F(WindowEventsTest, MouseDragIsFingerZeroAndClicksAButton) {
    MakeCamera();
    auto* rec = engine::SceneObject::Create("Recorder")->AddComponent<Recorder>();
    auto* canvas = engine::SceneObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* b = engine::SceneObject::Create("Play", canvas)->AddComponent<engine::Button>();
    // The rect's centre is (160 + 200, 540 + 100) = (360, 640), which is 1.6 times the press point
    // (225, 400), the middle of the 450x800 window.
    b->rect = {160, 540, 400, 200};
    int clicks = 0;
    b->AddListener([&] { ++clicks; });
    int frame = 0;
    auto r = Show(12, [&] {
        // The events are two frames apart, so press, move and release are each seen by a frame of
        // their own. The release point times 1.6 is (384, 648), still inside the button, so the
        // small drag must not cost the click.
        ++frame;
        if (frame == 3) Push(SDL_MOUSEBUTTONDOWN, 225, 400);
        if (frame == 5) Push(SDL_MOUSEMOTION, 240, 405);
        if (frame == 7) Push(SDL_MOUSEBUTTONUP, 240, 405);
    });
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(rec->mouse);
    EXPECT_EQ(rec->width, 450);
    EXPECT_EQ(rec->height, 800);
    using P = engine::TouchPhase;
    // Frames between the events may add entries of their own, so only the first and last phase and
    // the presence of a move are fixed.
    ASSERT_GE(rec->phases.size(), 3u);
    EXPECT_EQ(rec->phases.front(), P::Began);
    EXPECT_NE(std::find(rec->phases.begin(), rec->phases.end(), P::Moved), rec->phases.end());
    EXPECT_EQ(rec->phases.back(), P::Ended);
    for (int id : rec->ids) EXPECT_EQ(id, 0);
}

TEST_F(WindowEventsTest, FocusLossPausesUntilFocusReturnsAndThePlayerTaps) {
    MakeCamera();
    auto* rec = engine::SceneObject::Create("Recorder")->AddComponent<Recorder>();
    int frame = 0;
    std::thread later;
    auto r = Show(10, [&] {
        if (++frame == 3) {
            PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
            // The events come from a second thread because a paused run starts no frames, and so
            // would not call the per-frame callback that could wake it.
            later = std::thread([] {
                // Uncovered while in the background: the still picture is drawn again, nothing
                // runs.
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                PushWindow(SDL_WINDOWEVENT_EXPOSED);
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
                // Back in front, the game still waits for the player's hand.
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                Push(SDL_MOUSEBUTTONDOWN, 225, 400);
                Push(SDL_MOUSEBUTTONUP, 225, 400);
            });
        }
    });
    // Joined before the checks, since destroying a thread that is still joinable ends the process.
    // It is not joinable if the third frame never came.
    if (later.joinable()) later.join();
    // Reaching all ten frames shows that the run carried on after the tap. The single true and
    // false below show that neither the expose event nor the returning focus sent a callback of
    // its own.
    EXPECT_EQ(r.frames, 10);
    EXPECT_EQ(rec->pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(E().paused());
    EXPECT_FALSE(E().quitRequested());
    // The tap that ended the pause was not the game's.
    EXPECT_TRUE(std::find(rec->phases.begin(), rec->phases.end(), engine::TouchPhase::Began) ==
                rec->phases.end());
}

TEST_F(WindowEventsTest, AStopRequestEndsEvenAPausedRunAndToolRunsIgnoreFocus) {
    struct Case {
        const char* name;
        bool pauseWhenInactive;
        long frames;  // frames run before the end
        std::vector<bool> pauses;
    };
    for (const Case& c : {Case{"paused in the background, then stopped", true, 3, {true}},
                          Case{"a tool run carries on without focus", false, 10, {}}}) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        MakeCamera();
        auto* rec = engine::SceneObject::Create("Recorder")->AddComponent<Recorder>();
        // Written by the helper thread and read by the runner through `stopRequested`, hence
        // atomic.
        std::atomic<bool> stop{false};
        int frame = 0;
        std::thread later;
        platform::DesktopRunner::Options o;
        o.fixedFrameTime = 1.0 / 60.0;
        o.frames = 10;
        o.pauseWhenInactive = c.pauseWhenInactive;
        o.stopRequested = [&] { return stop.load(); };
        auto r = platform::DesktopRunner().Run(E(), o, [&] {
            // Focus is lost during the third frame. In the pausing case no fourth frame may run,
            // so the expected count is 3; the other case must go on to its limit of 10.
            if (++frame == 3) {
                PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
                if (c.pauseWhenInactive)
                    later = std::thread([&stop] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        stop = true;
                    });
            }
        });
        // Must come before the ASSERT below, which leaves the function on failure while the thread
        // could still be running and writing to `stop`.
        if (later.joinable()) later.join();
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.frames, c.frames);
        EXPECT_EQ(rec->pauses, c.pauses);
        // The flag doubles as the expected value: a stop request tells components of the quit,
        // while a run that merely uses up its frames does not.
        EXPECT_EQ(rec->quit, c.pauseWhenInactive);
    }
}

TEST_F(WindowEventsTest, ClosingTheWindowQuitsTheGame) {
    MakeCamera();
    auto* rec = engine::SceneObject::Create("Recorder")->AddComponent<Recorder>();
    int frame = 0;
    platform::DesktopRunner::Options o;
    // No frame limit is set here, so the close event has to end the run. It is queued in the
    // fourth frame and no fifth may follow.
    o.fixedFrameTime = 1.0 / 60.0;
    auto r = platform::DesktopRunner().Run(E(), o, [&] {
        if (++frame == 4) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.closedByUser);
    EXPECT_EQ(r.frames, 4);
    EXPECT_TRUE(E().quitRequested());
    EXPECT_TRUE(rec->quit);
}

// Plays one sound per frame. `source` has no null check, so it must be set before the first
// Update.
class Beeper : public engine::Component {
  public:
    engine::AudioSource* source = nullptr;
    engine::AudioClipPtr clip;
    void Update() override { source->PlayOneShot(clip); }
};

TEST_F(WindowEventsTest, RunsSilentWithoutASoundDeviceAndMixesWithOne) {
    MakeCamera();
    auto* o = engine::SceneObject::Create("Speaker");
    auto* beeper = o->AddComponent<Beeper>();
    beeper->source = o->AddComponent<engine::AudioSource>();
    auto clip = std::make_shared<engine::AudioClip>();
    clip->Assign(std::vector<float>(2000, 0.3f));
    beeper->clip = clip;

    // Each Show opens the sound device anew, so changing the variable between the two runs is
    // enough to switch from no device to a working one.
    testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    auto silent = Show(5);
    EXPECT_FALSE(silent.audioOpen);
    EXPECT_FALSE(E().audio().collecting);

    driver.Set("dummy");
    auto heard = Show(5);
    EXPECT_TRUE(heard.audioOpen);
    // Each frame's sounds were taken by the mixer, none left behind.
    EXPECT_TRUE(E().audio().Drain().empty());
    // One sound per frame over two runs of five frames makes 10, so the sounds of the silent run
    // count as played too.
    EXPECT_GE(E().audio().playedCount(), 10);
}

}  // namespace
}  // namespace desktop_tests
