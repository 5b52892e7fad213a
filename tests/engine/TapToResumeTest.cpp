#include <gtest/gtest.h>

#include "engine/TapToResume.h"

using engine::TapToResume;

namespace {

// Whether the game gets each event of one tap: press, a move, release.
struct Tap {
    bool press, move, release;
};

Tap Touch(TapToResume& t, bool canTap) {
    Tap got;
    got.press = !t.Press(true, canTap);
    got.move = !t.HoldsMove();
    got.release = !t.Press(false, canTap);
    return got;
}

TEST(TapToResumeTest, TheTapThatEndsAPauseIsHeldBackWholeAndTheNextReachesTheGame) {
    TapToResume t;
    Tap before = Touch(t, true);
    EXPECT_TRUE(before.press && before.move && before.release) << "no pause, nothing held";

    EXPECT_TRUE(t.Away());
    EXPECT_FALSE(t.Away()) << "already waiting: no second redraw";
    // Not yet tappable (hidden, or an unfocused window): held, and still waiting.
    Tap away = Touch(t, false);
    EXPECT_FALSE(away.press || away.move || away.release);
    EXPECT_TRUE(t.awaiting());

    // The tap that resumes: its press, moves while it is down, and release are not the game's.
    EXPECT_TRUE(t.Press(true, true));
    EXPECT_FALSE(t.awaiting());
    EXPECT_TRUE(t.HoldsMove());
    EXPECT_TRUE(t.Press(false, true));

    Tap next = Touch(t, true);
    EXPECT_TRUE(next.press && next.move && next.release) << "the next tap is the game's";
}

TEST(TapToResumeTest, AKeyResumesOnlyWhenTheAppCanBeTapped) {
    TapToResume t;
    t.Away();
    t.Key(false);
    EXPECT_TRUE(t.awaiting());
    t.Key(true);
    EXPECT_FALSE(t.awaiting());
    Tap next = Touch(t, true);
    EXPECT_TRUE(next.press && next.move && next.release) << "a key leaves no release held";
}

}  // namespace
