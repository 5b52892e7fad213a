// Screen-space and world-space canvases: shapes, fills, pictograms, text, buttons and clipping.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/ui/Pictograms.h"
#include "desktop/DesktopFixture.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/EngineLog.h"
#include "engine/FalseWarnings.h"
#include "engine/Image.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/UISystem.h"

namespace desktop_tests {
namespace {

using engine::Color;
using engine::Rect;
using Region = PictureProbe::Region;

// Reference-frame rect (720x1280) to a region of the screenshot.
Region Ref(float x, float y, float w, float h) {
    return {x / 720, y / 1280, (x + w) / 720, (y + h) / 1280};
}

class UiRenderTest : public DesktopFixture {
  protected:
    engine::SceneObject* Canvas() {
        auto* c = engine::SceneObject::Create("Canvas");
        c->AddComponent<engine::Canvas>();
        return c;
    }
    engine::Image* Img(engine::SceneObject* parent, Rect r, Color c, const std::string& shape) {
        auto* o = engine::SceneObject::Create("Image", parent);
        auto* img = o->AddComponent<engine::Image>();
        img->rect = r;
        img->color = c;
        auto s = std::make_shared<engine::Sprite>();
        s->shape = shape;
        img->sprite = s;
        return img;
    }
    engine::Text* Label(engine::SceneObject* parent, Rect r, const std::string& text, int size) {
        auto* o = engine::SceneObject::Create("Text", parent);
        auto* t = o->AddComponent<engine::Text>();
        t->rect = r;
        t->text = text;
        t->fontSize = size;
        t->color = {1, 1, 1, 1};
        return t;
    }
};

TEST_F(UiRenderTest, ShapesFillsAndPictograms) {
    content::RegisterPictograms();
    // A picture twice as wide as it is tall: opaque white on the left, clear on the right.
    auto flag = std::make_shared<engine::Picture>();
    flag->width = 32;
    flag->height = 16;
    flag->rgba.assign(32 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int k = 0; k < 4; ++k)
                flag->rgba[static_cast<std::size_t>((y * 32 + x) * 4 + k)] = 255;
    E().ui().RegisterPictogram("half-flag", [flag] { return flag; });
    MakeCamera();
    auto* canvas = Canvas();
    Img(canvas, {60, 100, 600, 80}, {0.1f, 0.2f, 0.9f, 1}, "rect")->fillMethod =
        engine::FillMethod::Horizontal;
    canvas->transform().GetChild(0)->gameObject()->GetComponent<engine::Image>()->fillAmount = 0.5f;
    Img(canvas, {60, 300, 200, 200}, {0.9f, 0.1f, 0.1f, 1}, "circle");
    Img(canvas, {460, 300, 200, 200}, {1.0f, 0.85f, 0.1f, 1}, "star");
    auto* radial = Img(canvas, {60, 800, 200, 200}, {0.1f, 0.8f, 0.2f, 1}, "rect");
    radial->fillMethod = engine::FillMethod::Radial;
    radial->fillAmount = 0.25f;
    Img(canvas, {460, 800, 200, 200}, {0.9f, 0.1f, 0.8f, 1}, "half-flag");
    auto r = Show(3);
    PictureProbe p(r.lastFrame);

    // Half a bar: filled from the left.
    EXPECT_GT(p.FractionNear(Ref(70, 110, 280, 60), {0.1f, 0.2f, 0.9f}, 0.03f), 0.95f);
    EXPECT_GT(p.FractionNear(Ref(370, 110, 280, 60), kSky, 0.03f), 0.95f);
    // A circle: full at the centre, sky in the corners of its rect.
    EXPECT_GT(p.FractionNear(Ref(130, 370, 60, 60), {0.9f, 0.1f, 0.1f}, 0.03f), 0.95f);
    EXPECT_GT(p.FractionNear(Ref(60, 300, 30, 30), kSky, 0.03f), 0.9f);
    // A star covers part of its rect, not all of it.
    float star = p.FractionNear(Ref(460, 300, 200, 200), {1.0f, 0.85f, 0.1f}, 0.1f);
    EXPECT_GT(star, 0.2f);
    EXPECT_LT(star, 0.7f);
    // A quarter, clockwise from twelve o'clock: the top-right quadrant only.
    EXPECT_GT(p.FractionNear(Ref(170, 810, 80, 80), {0.1f, 0.8f, 0.2f}, 0.03f), 0.9f);
    EXPECT_GT(p.FractionNear(Ref(70, 910, 80, 80), kSky, 0.03f), 0.95f);
    EXPECT_GT(p.FractionNear(Ref(70, 810, 80, 80), kSky, 0.03f), 0.95f);
    // A given picture: tinted where it is opaque, its proportions kept (200x100, centred).
    EXPECT_GT(p.FractionNear(Ref(475, 865, 70, 70), {0.9f, 0.1f, 0.8f}, 0.05f), 0.9f);
    EXPECT_GT(p.FractionNear(Ref(575, 865, 70, 70), kSky, 0.03f), 0.95f);
    EXPECT_GT(p.FractionNear(Ref(475, 805, 170, 35), kSky, 0.03f), 0.95f);
}

TEST_F(UiRenderTest, EveryPictogramOfTheGameFitsItsBand) {
    content::RegisterPictograms();
    std::vector<std::string> warnings;
    const int sink = engine::EngineLog::AddSink([&](engine::LogLevel l, const std::string& s) {
        if (l == engine::LogLevel::Warning) warnings.push_back(s);
    });
    MakeCamera();
    Canvas();
    // One is drawn a frame while there is time to spare, until all are in.
    Show(static_cast<int>(E().ui().pictograms().size()) + 5);
    engine::EngineLog::RemoveSink(sink);
    for (const std::string& w : warnings) EXPECT_EQ(w.find("does not fit"), std::string::npos) << w;
}

TEST_F(UiRenderTest, APictogramIsDrawnWhenFirstShownNotAllAtTheStart) {
    // Drawing every pictogram before the first frame held the window's first picture back.
    std::map<std::string, int> drawn;
    auto square = std::make_shared<engine::Picture>();
    square->width = square->height = 8;
    square->rgba.assign(8 * 8 * 4, 255);
    for (const char* name : {"zz-a", "zz-b", "zz-c", "zz-d"})
        E().ui().RegisterPictogram(name, [&drawn, name, square] {
            ++drawn[name];
            return square;
        });
    MakeCamera();
    auto* canvas = Canvas();
    Img(canvas, {260, 540, 200, 200}, {0.9f, 0.1f, 0.8f, 1}, "zz-c");
    auto first = Show(1);
    PictureProbe one(first.lastFrame);
    EXPECT_GT(one.FractionNear(Ref(280, 560, 160, 160), {0.9f, 0.1f, 0.8f}, 0.05f), 0.95f);
    EXPECT_EQ(drawn["zz-c"], 1);
    EXPECT_EQ(drawn["zz-a"] + drawn["zz-b"] + drawn["zz-d"], 1) << "one more a frame, warming";

    // A pictogram registered after the first frames still draws; in a window's life each is
    // drawn once, however many frames show it.
    drawn.clear();
    E().ui().RegisterPictogram("zz-late", [&drawn, square] {
        ++drawn["zz-late"];
        return square;
    });
    Img(canvas, {260, 140, 200, 200}, {0.1f, 0.8f, 0.2f, 1}, "zz-late");
    auto second = Show(12);
    PictureProbe later(second.lastFrame);
    EXPECT_GT(later.FractionNear(Ref(280, 160, 160, 160), {0.1f, 0.8f, 0.2f}, 0.05f), 0.95f);
    EXPECT_EQ(drawn["zz-late"], 1);
    EXPECT_EQ(drawn["zz-c"], 1);
    for (const auto& [name, times] : drawn) EXPECT_LE(times, 1) << name;
}

TEST_F(UiRenderTest, APictogramKeepsItsGreyInTheAtlasAndNoPictureOnceUploaded) {
    // Each call draws a new picture: mid grey, opaque on the left half, clear on the right.
    std::vector<std::weak_ptr<const engine::Picture>> handed;
    auto draw = [&handed] {
        auto p = std::make_shared<engine::Picture>();
        p->width = 32;
        p->height = 32;
        p->rgba.assign(32 * 32 * 4, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x) {
                std::uint8_t* px = &p->rgba[static_cast<std::size_t>((y * 32 + x) * 4)];
                px[0] = px[1] = px[2] = 128;
                px[3] = 255;
            }
        handed.push_back(p);
        return std::shared_ptr<const engine::Picture>(p);
    };
    E().ui().RegisterPictogram("zz-grey-a", draw);
    E().ui().RegisterPictogram("zz-grey-b", draw);  // the same picture under another name
    MakeCamera();
    auto* canvas = Canvas();
    Img(canvas, {60, 300, 200, 200}, {0.9f, 0.2f, 0.8f, 1}, "zz-grey-a");
    Img(canvas, {460, 300, 200, 200}, {0.2f, 0.9f, 0.4f, 1}, "zz-grey-b");
    auto r = Show(3);
    PictureProbe p(r.lastFrame);
    // The tint times the grey where the picture is opaque, the sky where it is clear.
    EXPECT_GT(p.FractionNear(Ref(75, 315, 70, 170), {0.45f, 0.1f, 0.4f}, 0.03f), 0.9f);
    EXPECT_GT(p.FractionNear(Ref(175, 315, 70, 170), kSky, 0.03f), 0.95f);
    EXPECT_GT(p.FractionNear(Ref(475, 315, 70, 170), {0.1f, 0.45f, 0.2f}, 0.03f), 0.9f);
    EXPECT_GT(p.FractionNear(Ref(575, 315, 70, 170), kSky, 0.03f), 0.95f);
    ASSERT_FALSE(handed.empty());
    for (const auto& w : handed) EXPECT_TRUE(w.expired()) << "the atlas holds the pixels";
}

TEST_F(UiRenderTest, TextSizesLineBreaksAndAlignment) {
    MakeCamera();
    auto* canvas = Canvas();
    Label(canvas, {0, 100, 720, 200}, "BIG\n<size=30>small</size>", 120);
    auto* left = Label(canvas, {0, 700, 720, 100}, "LEFT", 60);
    left->alignment = engine::TextAlign::Left;
    auto r = Show(3);
    PictureProbe p(r.lastFrame);
    auto big = p.BoundsDiffering(Ref(0, 60, 720, 280), kSky, 0.1f);
    ASSERT_FALSE(big.empty());
    // Two lines: the large one above the small one, both centred.
    auto top = p.BoundsDiffering(Ref(0, 60, 720, 170), kSky, 0.1f);
    auto bottom = p.BoundsDiffering(Ref(0, 240, 720, 100), kSky, 0.1f);
    ASSERT_FALSE(top.empty());
    ASSERT_FALSE(bottom.empty());
    EXPECT_GT(top.height(), bottom.height() * 2);
    EXPECT_NEAR((top.x0 + top.x1) / 2.0, 225, 12);
    EXPECT_NEAR((bottom.x0 + bottom.x1) / 2.0, 225, 12);
    EXPECT_GT(p.FractionWhite(Ref(0, 60, 720, 280)), 0.02f);
    // Left-aligned text starts at the rect's left edge.
    auto l = p.BoundsDiffering(Ref(0, 690, 720, 120), kSky, 0.1f);
    ASSERT_FALSE(l.empty());
    EXPECT_LT(l.x0, 20);
    EXPECT_LT(l.x1, 225);
}

TEST_F(UiRenderTest, AScreenWithMoreTextThanTheAtlasStartsWithGrowsItAndDrawsEveryLine) {
    // Thirteen distinct large lines need more than the atlas's first text band: it grows in the
    // middle of a frame, and the lines queued before that are still drawn right.
    MakeCamera();
    auto* canvas = Canvas();
    const char* words[] = {"QWXZ", "JKVB", "PLMN", "GHTY", "FDSA", "UIOE", "CRBW",
                           "ZXVK", "MNBQ", "YTRE", "WQAS", "LKJH", "POIU"};
    SKYPAW_FALSE_RESTRICT_WARNING_OFF
    for (int i = 0; i < 13; ++i)
        Label(canvas, {0, 8.0f + 96.0f * static_cast<float>(i), 720, 96},
              "R" + std::to_string(10 + i) + " " + words[i], 90);
    SKYPAW_FALSE_RESTRICT_WARNING_ON
    for (int frames : {1, 4}) {
        auto r = Show(frames, {}, 720, 1280);
        KeepShot(r.lastFrame);
        PictureProbe p(r.lastFrame);
        for (int i = 0; i < 13; ++i) {
            auto line = p.BoundsDiffering(Ref(0, 8.0f + 96.0f * static_cast<float>(i), 720, 96),
                                          kSky, 0.1f);
            ASSERT_FALSE(line.empty()) << "line " << i << " after " << frames << " frames";
            EXPECT_GT(p.FractionWhite(Ref(0, 8.0f + 96.0f * static_cast<float>(i), 720, 96)), 0.03f)
                << "line " << i;
        }
    }
}

TEST_F(UiRenderTest, ATextAllowedToShrinkStaysInsideItsRect) {
    // The largest coin balance in a coin pill's number field.
    MakeCamera();
    auto* canvas = Canvas();
    auto* value = Label(canvas, {400, 500, 114, 70}, "2147483647", 40);
    value->alignment = engine::TextAlign::Left;
    value->minFontSize = 16;
    auto r = Show(3);
    PictureProbe p(r.lastFrame);
    EXPECT_GT(p.FractionWhite(Ref(400, 500, 114, 70)), 0.03f);
    EXPECT_GT(p.FractionNear(Ref(518, 480, 200, 110), kSky, 0.1f), 0.99f);
}

TEST_F(UiRenderTest, ButtonsLookDimmedWhenTheyCannotBePressed) {
    MakeCamera();
    auto* canvas = Canvas();
    auto button = [&](Rect r, bool on) {
        auto* img = Img(canvas, r, {0.2f, 0.8f, 0.3f, 1}, "rounded");
        auto* b = img->gameObject()->AddComponent<engine::Button>();
        b->rect = r;
        b->interactable = on;
        return b;
    };
    button({60, 300, 260, 120}, true);
    button({400, 300, 260, 120}, false);
    auto* bare = engine::SceneObject::Create("Bare", canvas);
    auto* b = bare->AddComponent<engine::Button>();
    b->rect = {160, 700, 400, 140};
    b->color = {0.9f, 0.3f, 0.3f, 1};
    b->label = "GO";
    auto r = Show(3);
    PictureProbe p(r.lastFrame);
    Color on = p.Average(Ref(100, 330, 180, 60)), off = p.Average(Ref(440, 330, 180, 60));
    auto sat = [](Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
    EXPECT_GT(on.g, off.g + 0.15f)
        << PictureProbe::Describe(on) << " " << PictureProbe::Describe(off);
    EXPECT_GT(sat(on), sat(off) + 0.15f);
    // A button without an image gets a face and its label.
    EXPECT_GT(p.FractionNear(Ref(180, 710, 60, 40), {0.9f, 0.3f, 0.3f}, 0.04f), 0.9f);
    EXPECT_GT(p.FractionWhite(Ref(160, 700, 400, 140)), 0.03f);
}

TEST_F(UiRenderTest, ScrollViewsClipTheirContent) {
    MakeCamera();
    auto* canvas = Canvas();
    auto* view = engine::SceneObject::Create("Scroll", canvas);
    auto* sv = view->AddComponent<engine::ScrollView>();
    sv->rect = {200, 400, 320, 300};
    sv->contentSize = {320, 900};
    Img(view, {0, 150, 320, 600}, {0.8f, 0.1f, 0.8f, 1}, "rect");
    auto r = Show(3);
    PictureProbe p(r.lastFrame);
    EXPECT_GT(p.FractionNear(Ref(210, 560, 300, 130), {0.8f, 0.1f, 0.8f}, 0.03f), 0.95f);
    // The content goes on below the view, but nothing of it shows there.
    EXPECT_GT(p.FractionNear(Ref(200, 710, 320, 300), kSky, 0.03f), 0.99f);
}

TEST_F(UiRenderTest, AWideWindowKeepsTheFrameAspectAndCentresIt) {
    MakeCamera();
    Img(Canvas(), {0, 0, 720, 1280}, {0.9f, 0.2f, 0.6f, 1}, "rect");
    auto r = Show(3, {}, 800, 450);
    PictureProbe p(r.lastFrame);
    // 720x1280 scaled into 450 px of height is 253 px wide, centred in 800.
    auto box = p.BoundsDiffering({0, 0, 1, 1}, kSky, 0.05f);
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR(box.width(), 253, 3);
    EXPECT_NEAR(box.height(), 450, 1);
    EXPECT_NEAR((box.x0 + box.x1) / 2.0, 400, 2);
}

TEST_F(UiRenderTest, APopupShadeDimsTheWholeWideWindow) {
    MakeCamera();
    Img(Canvas(), {0, 0, 720, 1280}, {0.05f, 0.06f, 0.15f, 0.55f}, "rect");
    auto r = Show(3, {}, 800, 450);
    PictureProbe p(r.lastFrame);
    // The bars beside the frame are as dim as the frame itself.
    for (Region bar : {Region{0, 0, 0.1f, 1}, Region{0.9f, 0, 1, 1}}) {
        EXPECT_LT(p.FractionNear(bar, kSky, 0.05f), 0.02f);
        Color c = p.Average(bar);
        EXPECT_LT(c.r + c.g + c.b, (kSky.r + kSky.g + kSky.b) * 0.7f) << PictureProbe::Describe(c);
    }
}

TEST_F(UiRenderTest, WorldSpaceTextFollowsItsObject) {
    auto* cam = MakeCamera();
    auto* canvas = engine::SceneObject::Create("WorldCanvas");
    canvas->AddComponent<engine::Canvas>()->worldSpace = true;
    auto* popup = engine::SceneObject::Create("Popup", canvas);
    popup->transform().SetPosition({1.5f, 2.0f, 0});
    auto* t = popup->AddComponent<engine::Text>();
    t->rect = {-100, -50, 200, 100};
    t->text = "+1";
    t->fontSize = 90;
    auto r = Show(3);
    PictureProbe p(r.lastFrame);
    engine::Vec3 at = cam->WorldToScreenPoint({1.5f, 2.0f, 0}, 450, 800);
    auto box = p.BoundsDiffering({0, 0, 1, 1}, kSky, 0.1f);
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR((box.x0 + box.x1) / 2.0, at.x, 10);
    EXPECT_NEAR((box.y0 + box.y1) / 2.0, at.y, 10);
    // 0.9 world units tall at 10 units away is about 60 px on an 800 px screen.
    EXPECT_GT(box.height(), 30);
    EXPECT_LT(box.height(), 90);
}

}  // namespace
}  // namespace desktop_tests
