// How the window front end sizes each frame's step and finds the last frame of a run.
#include <gtest/gtest.h>

#include "platform/desktop/DesktopRunner.h"

namespace desktop_tests {
namespace {

using platform::DesktopRunner;

// Each row is one call to PlanFrame, with the frames and game time already done as input. A -1 for
// frames or seconds means that limit is off, and a -1 for fixed lets the measured time set the
// step.
TEST(FramePlanTest, StepsFollowTheClockWithinTheRunsLimits) {
    constexpr double kTarget = 1.0 / 60;
    struct Case {
        const char* what;
        long frames;
        double seconds, fixed;
        long framesDone;
        double gameDone, measured;
        bool first;
        bool goes;
        double dt;
        bool last;
    };
    // Two rows show how the end of a run is found. With 0.99 of 1.0 seconds played, a measured
    // 0.02 is cut to 0.01 and marked last. With 0.98 played, a step of 0.015 reaches only 0.995,
    // so another frame must follow.
    const Case cases[] = {
        {"a measured frame", -1, -1, 0, 5, 1, 0.02, false, true, 0.02, false},
        {"the first frame takes the target", -1, -1, 0, 0, 0, 2.0, true, true, kTarget, false},
        {"a hitch is not replayed", -1, -1, 0, 5, 1, 0.5, false, true, DesktopRunner::kMaxFrameTime,
         false},
        {"a clock going back steps nothing", -1, -1, 0, 5, 1, -0.01, false, true, 0, false},
        {"a fixed step ignores the clock", -1, -1, 0.02, 5, 1, 0.5, false, true, 0.02, false},
        {"the last of a frame count", 3, -1, 0, 2, 1, 0.02, false, true, 0.02, true},
        {"a frame count reached", 3, -1, 0, 3, 1, 0.02, false, false, 0, false},
        {"the last step ends on the second", -1, 1.0, 0, 50, 0.99, 0.02, false, true, 0.01, true},
        {"a step just under the rest", -1, 1.0, 0, 50, 0.98, 0.015, false, true, 0.015, false},
        {"game time used up", -1, 1.0, 0, 60, 1.0, 0.02, false, false, 0, false},
    };
    for (const Case& c : cases) {
        DesktopRunner::Options o;
        o.frames = c.frames;
        o.seconds = c.seconds;
        o.fixedFrameTime = c.fixed;
        double dt = -1;
        bool last = false;
        bool goes = DesktopRunner::PlanFrame(o, c.framesDone, c.gameDone, c.measured, kTarget,
                                             c.first, dt, last);
        EXPECT_EQ(goes, c.goes) << c.what;
        // A refused frame has no step to compare, so the 0 and false in those rows are only
        // fillers.
        if (!goes || !c.goes) continue;
        // The tolerance is needed because 1.0 - 0.99 is not exactly 0.01 in doubles.
        EXPECT_NEAR(dt, c.dt, 1e-12) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
    }
}

}  // namespace
}  // namespace desktop_tests
