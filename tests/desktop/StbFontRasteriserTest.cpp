// The UI font of both front ends, on the system's DejaVu Sans: sizes as the texts' boxes were
// made for, lines drawn whole and as wide as measured, and a font that cannot be read leaves the
// game without text rather than down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "platform/gles/ui/StbFontRasteriser.h"
#include "platform/gles/ui/TextCache.h"
#include "platform/gles/ui/UiAtlas.h"

namespace desktop_tests {
namespace {

namespace fs = std::filesystem;
using platform::StbFontRasteriser;

const std::string kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Drawn {
    std::vector<std::uint8_t> alpha;
    int width = 0, height = 0;
    bool ok = false;
    bool operator==(const Drawn&) const = default;
    long Coverage() const {
        long sum = 0;
        for (std::uint8_t a : alpha) sum += a;
        return sum;
    }
    // The first and last columns with any coverage.
    int FirstInkedColumn() const {
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (alpha[static_cast<std::size_t>(y * width + x)] > 0) return x;
        return -1;
    }
    int LastInkedColumn() const {
        for (int x = width - 1; x >= 0; --x)
            for (int y = 0; y < height; ++y)
                if (alpha[static_cast<std::size_t>(y * width + x)] > 0) return x;
        return -1;
    }
};

Drawn Draw(StbFontRasteriser& font, const std::string& text, int pixels, bool bold) {
    Drawn d;
    d.ok = font.Render(text, pixels, bold, d.alpha, d.width, d.height);
    return d;
}

TEST(StbFontRasteriserTest, MetricsAndWidthsGrowWithTheSize) {
    StbFontRasteriser font(kRegular, kBold);
    ASSERT_TRUE(font.Init());
    for (bool bold : {false, true}) {
        platform::FontRasteriser::Metrics last;
        int lastWidth = 0;
        for (int pixels : {6, 9, 14, 21, 32, 48, 96, 200}) {
            SCOPED_TRACE(std::to_string(pixels) + (bold ? " bold" : " regular"));
            ASSERT_TRUE(font.Ready(pixels, bold));
            const auto m = font.FontMetrics(pixels, bold);
            // DejaVu's letters reach about 0.93 em above the baseline and 0.24 em below it.
            EXPECT_GE(m.ascent, pixels * 9 / 10);
            EXPECT_LE(m.ascent, pixels);
            EXPECT_GT(m.height, m.ascent);
            EXPECT_LE(m.height, pixels * 6 / 5 + 1);
            EXPECT_GE(m.lineSkip, m.height);
            EXPECT_GT(m.ascent, last.ascent);
            EXPECT_GT(m.height, last.height);
            const int width = font.Measure("Skypaw Bounce", pixels, bold);
            EXPECT_GT(width, lastWidth);
            last = m;
            lastWidth = width;
        }
    }
    EXPECT_GT(font.Measure("BOUNCE", 32, true), font.Measure("BOUNCE", 32, false));
    EXPECT_EQ(font.Measure("", 32, false), 0);
    EXPECT_FALSE(font.Ready(0, false));
}

// The UI's boxes were sized to the desktop's earlier texts: whole-pixel letters, advances kept
// to 1/64 pixel, no kerning. These are the sizes that layout gave, which must not change.
TEST(StbFontRasteriserTest, LinesTakeTheRoomTheirBoxesWereMadeFor) {
    StbFontRasteriser font(kRegular, kBold);
    ASSERT_TRUE(font.Init());
    struct Case {
        const char* text;
        int pixels;
        bool bold;
        int width, ascent, height, lineSkip;
    };
    const Case cases[] = {{"PLAY 25 TIMES TO UNLOCK 0/25", 32, true, 578, 30, 38, 38},
                          {"Skypaw Bounce", 96, false, 760, 90, 112, 112},
                          {"NEW BEST!", 48, true, 301, 45, 56, 56},
                          {"NOT ENOUGH COINS", 21, false, 217, 20, 25, 25},
                          {"AVAVAV To Ty", 64, false, 458, 60, 75, 75},  // no kerning
                          {"jgyq", 64, true, 158, 60, 75, 75},  // the j's tail widens the line
                          {"1234567890", 12, true, 83, 12, 14, 14},
                          {"Terms of use  Privacy policy", 8, false, 113, 8, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pixels));
        EXPECT_EQ(font.Measure(c.text, c.pixels, c.bold), c.width);
        const auto m = font.FontMetrics(c.pixels, c.bold);
        EXPECT_EQ(m.ascent, c.ascent);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.lineSkip, c.lineSkip);
    }
}

TEST(StbFontRasteriserTest, ALineIsDrawnWholeAndAsWideAsMeasured) {
    StbFontRasteriser font(kRegular, kBold);
    ASSERT_TRUE(font.Init());
    struct Case {
        std::string text;
        int pixels;
        bool bold;
    };
    // Letters reaching past their pen on either side, accents, arrows and a letter the font
    // lacks, and broken UTF-8: a lone lead byte, a stray continuation byte, a sequence cut off.
    const Case cases[] = {{"jump", 64, false},
                          {"WAVY fly", 40, true},
                          {"\xC3\x89t\xC3\xA9 \xE2\x86\x92", 21, false},
                          {"\xE6\xBC\xA2 x", 24, false},
                          {"A\xC3(B", 30, true},
                          {"A\x80"
                           "B",
                           30, false},
                          {"AB\xE2\x86", 30, false},
                          {"\xFF", 16, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.pixels));
        const Drawn d = Draw(font, c.text, c.pixels, c.bold);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, font.Measure(c.text, c.pixels, c.bold));
        EXPECT_EQ(d.height, font.FontMetrics(c.pixels, c.bold).height);
        ASSERT_EQ(d.alpha.size(), static_cast<std::size_t>(d.width * d.height));
        // Ink from one end to the other: nothing cut at either side, no empty run after it.
        EXPECT_LE(d.FirstInkedColumn(), c.pixels / 8);
        EXPECT_GE(d.LastInkedColumn(), d.width - 1 - c.pixels / 8);
    }
    // The j's tail reaches left of its pen: the line starts there, not cut, and holds all the
    // letter's ink, as the j after a space does.
    EXPECT_EQ(Draw(font, "jump", 64, false).FirstInkedColumn(), 0);
    EXPECT_EQ(Draw(font, "j", 64, false).Coverage(), Draw(font, " j", 64, false).Coverage());
    // A broken sequence stands for one replacement mark, as wide as the mark itself.
    EXPECT_EQ(font.Measure("A\xC3(B", 30, true), font.Measure("A\xEF\xBF\xBD(B", 30, true));
    EXPECT_EQ(font.Measure("AB\xE2\x86", 30, false),
              font.Measure("AB\xEF\xBF\xBD\xEF\xBF\xBD", 30, false));
}

TEST(StbFontRasteriserTest, EachSizeAndWeightDrawsAsIfItCameFirst) {
    // Letters are kept once drawn; a size or weight must never get another's.
    struct Case {
        std::string text;
        int pixels;
        bool bold;
    };
    const Case cases[] = {{"PLAY 25 TIMES TO UNLOCK 0/25", 32, true},
                          {"Skypaw Bounce", 14, false},
                          {"Skypaw Bounce", 96, false},
                          {"Skypaw Bounce", 14, true},
                          {"NEW BEST! 1234", 48, true},
                          {"NEW BEST! 1234", 48, false},
                          {"PLAY 25 TIMES TO UNLOCK 0/25", 31, true},
                          {"g y j", 8, true},
                          {"NEW BEST! 1234", 48, true}};
    StbFontRasteriser shared(kRegular, kBold);
    ASSERT_TRUE(shared.Init());
    for (const Case& c : cases) {
        StbFontRasteriser fresh(kRegular, kBold);
        ASSERT_TRUE(fresh.Init());
        const Drawn want = Draw(fresh, c.text, c.pixels, c.bold);
        EXPECT_TRUE(want.ok);
        EXPECT_TRUE(Draw(shared, c.text, c.pixels, c.bold) == want)
            << c.text << " at " << c.pixels << (c.bold ? " bold" : "");
    }
}

class UnreadableFontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skypaw-font-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        sink_ = engine::EngineLog::AddSink([this](engine::LogLevel level, const std::string& s) {
            if (level == engine::LogLevel::Error) errors_.push_back(s);
        });
    }
    void TearDown() override {
        engine::EngineLog::RemoveSink(sink_);
        fs::remove_all(dir_);
    }
    // The first bytes of the real font under a name of its own.
    std::string Cut(const std::string& name, std::size_t bytes) {
        std::ifstream in(kRegular, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << all.substr(0, std::min(bytes, all.size()));
        return path;
    }
    fs::path dir_;
    int sink_ = 0;
    std::vector<std::string> errors_;
};

TEST_F(UnreadableFontTest, InitFailsWithALineAndTextIsSkipped) {
    struct Case {
        const char* what;
        std::string regular, bold;
    };
    const Case cases[] = {
        {"a missing file", (dir_ / "none.ttf").string(), kBold},
        {"a missing bold file", kRegular, (dir_ / "none-bold.ttf").string()},
        {"an empty file", Cut("empty.ttf", 0), kBold},
        {"a table directory cut short", Cut("short.ttf", 300), kBold},
        {"the table directory alone", Cut("head.ttf", 400), kBold},
        {"a file cut in the middle", Cut("half.ttf", 300000), kBold},
        {"a folder", dir_.string(), kBold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors_.clear();
        StbFontRasteriser font(c.regular, c.bold);
        EXPECT_FALSE(font.Init());
        ASSERT_EQ(errors_.size(), 1u);
        const std::string& missing = c.regular == kRegular ? c.bold : c.regular;
        EXPECT_NE(errors_[0].find(missing), std::string::npos) << errors_[0];
        EXPECT_FALSE(font.Ready(32, false));
        EXPECT_FALSE(font.Ready(32, true));
        EXPECT_EQ(font.Measure("PLAY", 32, true), 0);
        std::vector<std::uint8_t> alpha;
        int w = -1, h = -1;
        EXPECT_FALSE(font.Render("PLAY", 32, false, alpha, w, h));
    }
    // The text cache above it then hands out no text at all, every frame.
    platform::UiAtlas atlas(platform::UiAtlas::Texels::Alpha);
    platform::TextCache text(
        atlas, std::make_unique<StbFontRasteriser>((dir_ / "none.ttf").string(), kBold));
    EXPECT_FALSE(text.Init());
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(text.Get("PLAY", 32, true), nullptr);
        EXPECT_EQ(text.Shadow("PLAY", 32, true), nullptr);
        EXPECT_EQ(text.Measure("PLAY", 32, true), 0);
    }
}

}  // namespace
}  // namespace desktop_tests
