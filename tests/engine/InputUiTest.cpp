/*
 * Drives finger events through a running engine and checks what comes out at each stage: the
 * touches Input reports, the button clicks the UI dispatches, and the touch left over for the
 * game. Events only take effect when the next frame runs, so the tests alternate between feeding
 * events and stepping frames, and the number of frames between them is part of what is tested.
 * Positions are written in canvas units and turned into pixels by ToScreen. The last two tests
 * need no fingers: one reads the rectangles of pinned widgets, the other parses text markup.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/UISystem.h"
#include "engine/UiKit.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A screen wider than the reference aspect: the canvas is scaled by 1.25 and centred, 90 px in.
class InputUiTest : public testing_support::EngineFixture {
  protected:
    // The height sets the scale: 1600 px over 1280 canvas units is 1.25. The 720 units of width
    // then take 900 px of the 1080, which leaves 90 on each side and nothing above or below.
    // ToScreen has these numbers written in, so a change of size here must be made there too; it
    // turns (200, 250) into (340, 312.5).
    EngineConfig MakeConfig() override {
        EngineConfig c = EngineFixture::MakeConfig();
        c.screenWidth = 1080;
        c.screenHeight = 1600;
        return c;
    }
    static Vec2 ToScreen(Vec2 canvas) { return {90 + canvas.x * 1.25f, canvas.y * 1.25f}; }

    Input& In() { return E().input(); }
};

TEST_F(InputUiTest, TouchPhasesFollowTheFingerOverFrames) {
    // Each step runs exactly one frame and starts from where the step before left the finger, so
    // the order of the table matters. The delta is the travel since the previous frame, not since
    // the press.
    struct Step {
        const char* name;
        std::function<void(Input&)> act;
        TouchPhase phase;
        Vec2 position;
        Vec2 delta;
    };
    const std::vector<Step> steps = {
        {"down",
         [](Input& in) {
             in.FingerDown(3, {10, 20});
         },
         TouchPhase::Began,
         {10, 20},
         {0, 0}},
        {"held", [](Input&) {}, TouchPhase::Stationary, {10, 20}, {0, 0}},
        {"moved",
         [](Input& in) {
             in.FingerMove(3, {15, 20});
         },
         TouchPhase::Moved,
         {15, 20},
         {5, 0}},
        {"moved twice",
         [](Input& in) {
             // Two moves within a frame are reported as one: the finger was last seen at (15, 20),
             // so the delta is (3, 10) to the final point and the stop at (15, 26) does not show.
             in.FingerMove(3, {15, 26});
             in.FingerMove(3, {18, 30});
         },
         TouchPhase::Moved,
         {18, 30},
         {3, 10}},
        {"held again", [](Input&) {}, TouchPhase::Stationary, {18, 30}, {0, 0}},
        {"up",
         [](Input& in) {
             in.FingerUp(3, {18, 30});
         },
         TouchPhase::Ended,
         {18, 30},
         {0, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act(In());
        Frame();
        ASSERT_EQ(In().touchCount(), 1);
        Touch t = In().GetTouch(0);
        EXPECT_EQ(t.fingerId, 3);
        EXPECT_EQ(t.phase, s.phase);
        EXPECT_EQ(t.position, s.position);
        EXPECT_EQ(t.deltaPosition, s.delta);
    }
    // A lifted finger is still listed for the frame that reports Ended, and is gone in the one
    // after.
    Frame();
    EXPECT_EQ(In().touchCount(), 0);
}

TEST_F(InputUiTest, DownAndUpInOneFrameStillBeginsFirst) {
    for (bool canceled : {false, true}) {
        SCOPED_TRACE(canceled ? "canceled" : "lifted");
        // Both events arrive before a frame runs. Were they merged, a quick tap would never show a
        // Began, so the end is held back to the second frame. The third frame empties the list,
        // which lets the next round use finger 0 again.
        In().FingerDown(0, {5, 5});
        In().FingerUp(0, {5, 5}, canceled);
        Frame();
        ASSERT_EQ(In().touchCount(), 1);
        EXPECT_EQ(In().GetTouch(0).phase, TouchPhase::Began);
        Frame();
        ASSERT_EQ(In().touchCount(), 1);
        EXPECT_EQ(In().GetTouch(0).phase, canceled ? TouchPhase::Canceled : TouchPhase::Ended);
        Frame();
        EXPECT_EQ(In().touchCount(), 0);
    }
}

struct Ui {
    SceneObject* canvas;
    Button* target;  // canvas rect (100, 200, 200, 100)
    int targetClicks = 0;
    int otherClicks = 0;
};

SceneObject* MakeCanvas(const char* name, int sortingOrder) {
    auto* o = SceneObject::Create(name);
    o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return o;
}

Button* MakeButton(SceneObject* parent, const char* name, Rect r, int* clicks) {
    auto* b = SceneObject::Create(name, parent)->AddComponent<Button>();
    b->rect = r;
    // The listener keeps the bare pointer, so the counter has to outlive every tap that can reach
    // the button.
    b->AddListener([clicks] { ++*clicks; });
    return b;
}

TEST_F(InputUiTest, TapClicksTheTopmostInteractableButtonUnderTheFinger) {
    // Spans x 150 to 350 and y 220 to 320, so the tap at (200, 250) lies in both this and the
    // target.
    const Rect over{150, 220, 200, 100};  // covers the target's centre
    struct Case {
        const char* name;
        std::function<void(Ui&)> setup;
        int targetClicks;
        int otherClicks;
        bool oneFrame = false;
        Vec2 at{200, 250};  // canvas units; the target's centre
    };
    // A tap goes to the topmost thing that takes taps, and what lies below gets nothing: a plain
    // panel swallows it without any click. Setting raycastTarget to false lets it through, and a
    // label that is a child of the button counts as part of it. On one canvas the later object is
    // on top; between canvases sortingOrder decides.
    const std::vector<Case> cases = {
        {"plain tap", [](Ui&) {}, 1, 0},
        {"down and up in one frame", [](Ui&) {}, 1, 0, true},
        {"beside the button", [](Ui&) {}, 0, 0, false, {320, 250}},
        {"not interactable", [](Ui& u) { u.target->interactable = false; }, 0, 0},
        {"button inactive", [](Ui& u) { u.target->gameObject()->SetActive(false); }, 0, 0},
        {"button disabled", [](Ui& u) { u.target->SetEnabled(false); }, 0, 0},
        {"canvas inactive", [](Ui& u) { u.canvas->SetActive(false); }, 0, 0},
        {"later button on top", [&](Ui& u) { MakeButton(u.canvas, "top", over, &u.otherClicks); },
         0, 1},
        {"panel on top",
         [&](Ui& u) { SceneObject::Create("panel", u.canvas)->AddComponent<Image>()->rect = over; },
         0, 0},
        {"panel on top that ignores taps",
         [&](Ui& u) {
             auto* panel = SceneObject::Create("panel", u.canvas)->AddComponent<Image>();
             panel->rect = over;
             panel->raycastTarget = false;
         },
         1, 0},
        {"the button's own label on top",
         [](Ui& u) {
             auto* label =
                 SceneObject::Create("label", u.target->gameObject())->AddComponent<Text>();
             label->rect = {0, 0, 200, 100};
             label->text = "PLAY";
         },
         1, 0},
        {"button on a canvas sorted above",
         [&](Ui& u) { MakeButton(MakeCanvas("popup", 5), "top", over, &u.otherClicks); }, 0, 1},
        {"button on a canvas sorted below",
         [&](Ui& u) { MakeButton(MakeCanvas("backdrop", -5), "under", over, &u.otherClicks); }, 1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so that canvases and popups of the last one cannot cover the
        // target and clicksDispatched counts this case's clicks alone.
        RestartEngine();
        Ui ui;
        ui.canvas = MakeCanvas("canvas", 0);
        ui.target = MakeButton(ui.canvas, "play", {100, 200, 200, 100}, &ui.targetClicks);
        c.setup(ui);
        Frame();

        Vec2 p = ToScreen(c.at);
        In().FingerDown(0, p);
        if (!c.oneFrame) Frame();
        In().FingerUp(0, p);
        // Two frames, because a down and up given together are played out as Began in one frame
        // and Ended in the next.
        Frames(2);
        EXPECT_EQ(ui.targetClicks, c.targetClicks);
        EXPECT_EQ(ui.otherClicks, c.otherClicks);
        // Compared with the total as well, so a click sent to some other button would show.
        EXPECT_EQ(E().ui().clicksDispatched(), c.targetClicks + c.otherClicks);
    }
}

// The first finger is the screen's when it goes down on a widget, to its end, and the game's
// otherwise; a finger that travels past the slop is a drag for both.
TEST_F(InputUiTest, APressBelongsToWhatItBeganOn) {
    struct Case {
        const char* name;
        Vec2 down, up;  // canvas units; the button is (100, 200, 200, 100), a panel (400, 600, ...)
        bool gameSees;
        int clicks;
        bool tapped;  // as the game reads the release
    };
    // The click depends on where the press began and where it ended, not on the way between: 30
    // units of travel inside the button still click, while a drag that starts on nothing and ends
    // on the button does not. For the game the distance matters: 10 units, or 12.5 px, still read
    // as a tap. A press on a widget is hidden from the game altogether, so tapped stays false
    // there.
    const std::vector<Case> cases = {
        {"a tap on the button", {200, 250}, {205, 250}, false, 1, false},
        {"from the button off it", {200, 250}, {500, 900}, false, 0, false},
        {"about on the button, past the slop", {200, 250}, {200, 280}, false, 1, false},
        {"on a panel", {450, 650}, {450, 650}, false, 0, false},
        {"a tap on nothing", {500, 900}, {510, 900}, true, 0, true},
        {"a drag from nothing over the button", {500, 900}, {200, 250}, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        auto* canvas = MakeCanvas("canvas", 0);
        int clicks = 0;
        MakeButton(canvas, "play", {100, 200, 200, 100}, &clicks);
        SceneObject::Create("panel", canvas)->AddComponent<Image>()->rect = {400, 600, 100, 100};
        Frame();
        std::vector<TouchPhase> seen;
        bool tapped = false;
        // Called after each frame of the press. tapped is overwritten every time, so what remains
        // is the answer of the release frame.
        auto look = [&] {
            if (const auto& t = E().ui().gameTouch()) {
                seen.push_back(t->phase);
                tapped = t->tapped();
                EXPECT_EQ(t->start, ToScreen(c.down));
            }
        };
        In().FingerDown(0, ToScreen(c.down));
        Frame();
        look();
        // Half way first, so the finger is seen moving.
        In().FingerMove(0, ToScreen((c.down + c.up) * 0.5f));
        Frame();
        look();
        In().FingerMove(0, ToScreen(c.up));
        Frame();
        look();
        In().FingerUp(0, ToScreen(c.up));
        Frame();
        look();
        Frame();
        EXPECT_FALSE(E().ui().gameTouch().has_value());
        // One touch for each of the four looks: down, half way, at the end point and released.
        // Either the game sees the whole press or none of it.
        if (c.gameSees)
            EXPECT_EQ(seen.size(), 4u);
        else
            EXPECT_TRUE(seen.empty());
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(tapped, c.tapped);
    }
}

TEST_F(InputUiTest, AFingerThatWasNotFirstWhenItWentDownIsNobodys) {
    In().FingerDown(0, ToScreen({500, 900}));
    Frame();
    In().FingerDown(1, ToScreen({600, 900}));
    Frame();
    ASSERT_TRUE(E().ui().gameTouch().has_value());
    EXPECT_EQ(E().ui().gameTouch()->position, ToScreen({500, 900}));
    In().FingerUp(0, ToScreen({500, 900}));
    // One frame reports finger 0 as ended, the next no longer has it.
    Frames(2);
    // Finger 1 is first now, but its press began under another's.
    In().FingerMove(1, ToScreen({400, 900}));
    Frame();
    EXPECT_FALSE(E().ui().gameTouch().has_value());
    In().FingerUp(1, ToScreen({400, 900}));
    Frames(2);
    // The same finger counts again once it has been lifted and goes down with no other on the
    // screen.
    In().FingerDown(1, ToScreen({400, 900}));
    Frame();
    EXPECT_TRUE(E().ui().gameTouch().has_value());
}

// A popup's button closes it over a button that was covered; a tap too many at once does not
// reach the uncovered button, a later one does, and a button shown after the close (the next
// popup's) takes a tap at once.
TEST_F(InputUiTest, ButtonsAClosingClickUncoversWaitBeforeTheyTakeATap) {
    auto* screen = MakeCanvas("screen", 0);
    int underClicks = 0, closeClicks = 0, nextClicks = 0;
    MakeButton(screen, "restart", {100, 200, 200, 100}, &underClicks);
    auto* popup = MakeCanvas("popup", 5);
    // Covers the whole canvas, so a tap beside the popup's button cannot fall through to the
    // screen below.
    SceneObject::Create("shade", popup)->AddComponent<Image>()->rect = {0, 0, 720, 1280};
    auto* close = MakeButton(popup, "great", {150, 220, 200, 100}, &closeClicks);
    // Runs as part of the click itself, so the button below is uncovered while the finger that
    // closed the popup has only just lifted.
    close->AddListener([popup] { popup->SetActive(false); });
    auto* next = MakeCanvas("next", 6);
    MakeButton(next, "next", {150, 220, 200, 100}, &nextClicks);
    next->SetActive(false);
    Frame();
    auto tap = [&](Vec2 canvas) {
        In().FingerDown(0, ToScreen(canvas));
        Frame();
        In().FingerUp(0, ToScreen(canvas));
        Frame();
    };
    const Vec2 both{200, 250};  // on both buttons
    tap(both);
    ASSERT_EQ(closeClicks, 1);
    ASSERT_FALSE(popup->activeSelf());
    // The popup is gone and nothing covers the restart button any more; only the guard time keeps
    // this tap from it. The same tap counts once kRevealGuardSeconds have passed.
    tap(both);
    EXPECT_EQ(underClicks, 0) << "the tap after the closing one reached the button under it";
    RunSeconds(UISystem::kRevealGuardSeconds);
    tap(both);
    EXPECT_EQ(underClicks, 1);

    // Closed again, with another popup shown at once where it was.
    popup->SetActive(true);
    Frame();
    tap(both);
    // Shown after the closing click and before another frame, as a chain of popups would be. Its
    // button was not uncovered by that click, it is new, so the guard must not hold it back.
    next->SetActive(true);
    Frame();
    tap(both);
    EXPECT_EQ(nextClicks, 1);
    EXPECT_EQ(underClicks, 1);
}

// Widgets pinned to an edge keep clear of what the device's shape covers there; pinned to the
// box, or stretched across the window, they stay where they were.
TEST_F(InputUiTest, PinnedWidgetsKeepClearOfTheSafeAreaInsets) {
    auto* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    // Insets are pixels and the expected values canvas units: 50 px are 40 units and 25 px are 20.
    // Top left thus moves 72 out to the window's edge and 40 back in, to x = -22 and y = 60. On
    // the right the inset is 0, so x is 82. The stretched panel gains 72 on both sides and ignores
    // the insets.
    struct Case {
        const char* name;
        Vec2 pin;
        bool stretch;
        Rect expected;  // canvas units, with insets of 50 px left and top, 25 px bottom (1.25 a
                        // unit)
    };
    // The screen shows 72 units beyond each side of the box.
    const Case cases[] = {
        {"top left", {-1, -1}, false, {10 - 72 + 40, 20 + 40, 100, 50}},
        {"bottom right", {1, 1}, false, {10 + 72, 20 - 20, 100, 50}},
        {"the box", {0, 0}, false, {10, 20, 100, 50}},
        {"stretched", {0, 0}, true, {10 - 72, 0, 100 + 144, 1280}},
    };
    std::vector<std::pair<const Case*, Image*>> made;
    for (const Case& c : cases) {
        auto* group = ui::Group(canvas, c.name);
        ui::Pin(group, c.pin.x, c.pin.y);
        auto* image =
            ui::Panel(group, "Panel", c.stretch ? Rect{10, 0, 100, 1280} : Rect{10, 20, 100, 50},
                      {1, 1, 1, 1});
        if (c.stretch) ui::Cover(image);
        made.push_back({&c, image});
    }
    // Set after the widgets were built, and no frame runs before the rectangles are read, so
    // CanvasRect has to follow the insets as they are now.
    E().ui().SetSafeInsets({50, 50, 0, 25});
    for (auto& [c, image] : made) {
        const Rect r = image->CanvasRect();
        EXPECT_NEAR(r.x, c->expected.x, 1e-3) << c->name;
        EXPECT_NEAR(r.y, c->expected.y, 1e-3) << c->name;
        EXPECT_NEAR(r.width, c->expected.width, 1e-3) << c->name;
        EXPECT_NEAR(r.height, c->expected.height, 1e-3) << c->name;
    }
}

// Text outside a size tag gets the size passed to Parse, 40 here, and a closing tag goes back to
// the size around it, so d is 20 again after c at 10. Tags match in any letter case. A newline is
// not kept in the text but marked on the run it ends, and a tag right after it leaves no empty
// run.
TEST(TextTest, ParseSplitsRunsBySizeAndLineBreak) {
    struct Want {
        std::string text;
        int size;
        bool lineBreak;
    };
    struct Case {
        std::string markup;
        std::vector<Want> runs;
    };
    const std::vector<Case> cases = {
        {"<size=20>COINS EARNED +3\n</size>YOUR SCORE\n<SIZE=60>12</SIZE>",
         {{"COINS EARNED +3", 20, true}, {"YOUR SCORE", 40, true}, {"12", 60, false}}},
        {"<SiZe=30>big</sIzE> small", {{"big", 30, false}, {" small", 40, false}}},
        {"a<size=20>b<size=10>c</size>d</size>e",
         {{"a", 40, false},
          {"b", 20, false},
          {"c", 10, false},
          {"d", 20, false},
          {"e", 40, false}}},
        {"plain", {{"plain", 40, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        auto runs = Text::Parse(c.markup, 40);
        // Must stop the test on a mismatch, since the loop indexes both lists by the same count.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << i;
            EXPECT_EQ(runs[i].size, c.runs[i].size) << i;
            EXPECT_EQ(runs[i].lineBreak, c.runs[i].lineBreak) << i;
        }
    }
    EXPECT_EQ(Text::Plain("<size=20>COINS EARNED +3\n</size>YOUR SCORE\n<SIZE=60>12</SIZE>"),
              "COINS EARNED +3\nYOUR SCORE\n12");
}

}  // namespace
