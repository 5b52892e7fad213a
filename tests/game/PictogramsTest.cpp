// The game's pictograms: every name the screens use has a picture, drawn once and shared by the
// names of one pictogram.
#include <gtest/gtest.h>

#include "content/ui/Pictograms.h"
#include "engine/UISystem.h"
#include "support/EngineFixture.h"

namespace game_tests {
namespace {

// Share of the picture's pixels that are more than half opaque.
float Coverage(const engine::Picture& p) {
    // The bytes go red, green, blue, alpha, so the opacity sits at index 3 and every fourth byte
    // after it. The picture must not be empty, since the count is divided by its area.
    int inside = 0;
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) inside += p.rgba[i] > 127 ? 1 : 0;
    return static_cast<float>(inside) / static_cast<float>(p.width * p.height);
}

// The two bounds catch a drawing that came out blank and one that filled its whole square.
TEST(PictogramsTest, EachNameDrawsAPartlyCoveredMask) {
    for (const char* name : {"coin", "hand", "dog", "cat", "pony", "paw", "music-on", "music-off",
                             "sound-on", "sound-off", "star", "gear", "shield", "gem"}) {
        auto pic = content::Pictogram(name);
        ASSERT_TRUE(pic) << name;
        EXPECT_EQ(pic->width, content::kPictogramSide) << name;
        EXPECT_EQ(pic->height, content::kPictogramSide) << name;
        // Checked before the coverage is measured, which relies on four bytes for each pixel.
        ASSERT_EQ(pic->rgba.size(), static_cast<std::size_t>(pic->width * pic->height * 4)) << name;
        float c = Coverage(*pic);
        EXPECT_GT(c, 0.1f) << name;
        EXPECT_LT(c, 0.95f) << name;
        // Compares the pointers and not the pixels: a second drawing would fail even if it looked
        // the same.
        EXPECT_EQ(content::Pictogram(name), pic) << name << " is drawn once";
    }
    EXPECT_FALSE(content::Pictogram("rounded"));
    EXPECT_FALSE(content::Pictogram("no-such-shape"));
}

TEST(PictogramsTest, AliasesShareAPictureAndOffIsStruckThrough) {
    EXPECT_EQ(content::Pictogram("music-on"), content::Pictogram("music"));
    EXPECT_EQ(content::Pictogram("settings"), content::Pictogram("gear"));
    EXPECT_NE(content::Pictogram("right"), content::Pictogram("arrow"));
    auto on = content::Pictogram("sound-on"), off = content::Pictogram("sound-off");
    ASSERT_TRUE(on && off);
    // Here the pixels are compared, since two separate pictures could still look alike.
    EXPECT_NE(on->rgba, off->rgba);
    // The bar crosses the middle of the struck-through icon's cell from corner to corner.
    const int side = content::kPictogramSide;
    auto alpha = [side](const engine::Picture& p, int x, int y) {
        return p.rgba[static_cast<std::size_t>((y * side + x) * 4 + 3)];
    };
    // A point an eighth of the way in from both edges lies on the diagonal. The bar covers it,
    // while the plain icon leaves it clear.
    EXPECT_GT(alpha(*off, side / 8, side / 8), 127);
    EXPECT_LT(alpha(*on, side / 8, side / 8), 128);
}

class PictogramRegistrationTest : public testing_support::EngineFixture {};

TEST_F(PictogramRegistrationTest, TheUiSystemHearsEveryNameAndDrawsItOnRequest) {
    content::RegisterPictograms();
    const auto& known = E().ui().pictograms();
    for (const char* name : {"coin", "hand", "dog", "cat", "pony", "music-off", "sound-on"}) {
        auto it = known.find(name);
        ASSERT_NE(it, known.end()) << name;
        // The registered entry is a function that is called for its picture, and it hands out the
        // same shared one as a direct call.
        EXPECT_EQ(it->second(), content::Pictogram(name)) << name;
    }
    EXPECT_EQ(known.count("rounded"), 0u);
}

}  // namespace
}  // namespace game_tests
