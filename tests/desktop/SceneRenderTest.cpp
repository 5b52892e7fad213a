// The 3D view: background, lit and unlit surfaces, rainbow shading, batching, squash-and-stretch,
// trails and particle puffs, as they come out on the screen.
#include <gtest/gtest.h>

#include "content/models/MeshBuilder.h"
#include "desktop/DesktopFixture.h"
#include "engine/Animator.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticlePuff.h"
#include "engine/TrailRenderer.h"

namespace desktop_tests {
namespace {

using engine::Color;
using engine::MakeMaterial;
using engine::Shading;
using engine::Vec3;
using Region = PictureProbe::Region;

class SceneRenderTest : public DesktopFixture {};

TEST_F(SceneRenderTest, BackgroundLitAndUnlitSurfaces) {
    MakeCamera();
    auto* lit = Object("LitCube", {0.8f, 0, 0}, Cube(2.0f), MakeMaterial("red", {1, 0.2f, 0.2f}));
    // Turned on two axes so that several faces show at different angles, which the shading check
    // below relies on.
    lit->transform().SetRotation(engine::Quat::Euler(25, 35, 0));
    Object("FlatCube", {-2.2f, 0, 0}, Cube(1.2f),
           MakeMaterial("green", {0.1f, 0.8f, 0.2f}, Shading::Unlit));
    auto r = Show(3);
    PictureProbe p(r.lastFrame);

    for (Region corner : {Region{0, 0, 0.05f, 0.03f}, Region{0.95f, 0, 1, 0.03f},
                          Region{0, 0.97f, 0.05f, 1}, Region{0.95f, 0.97f, 1, 1}})
        EXPECT_GT(p.FractionNear(corner, kSky, 0.02f), 0.98f)
            << PictureProbe::Describe(p.Average(corner));

    // Unlit shows its colour as it is; lit is shaded, yet stays clearly red.
    Region flat{0.14f, 0.48f, 0.18f, 0.52f};
    // x = 1.4 lies about 72% across, so a unit is about 0.157 of the width and the cube at x =
    // -2.2 is centred near 0.15, inside this region.
    EXPECT_GT(p.FractionNear(flat, {0.1f, 0.8f, 0.2f}, 0.03f), 0.9f)
        << PictureProbe::Describe(p.Average(flat));
    Region centre{0.55f, 0.45f, 0.65f, 0.55f};
    Color c = p.Average(centre);
    EXPECT_GT(c.r, c.g + 0.25f) << PictureProbe::Describe(c);
    EXPECT_GT(c.r, c.b + 0.25f) << PictureProbe::Describe(c);
    // An upper bound: if lighting were skipped, far more of the region would match the material's
    // own colour and this would fail.
    EXPECT_LT(p.FractionNear({0.5f, 0.4f, 0.7f, 0.6f}, {1, 0.2f, 0.2f}, 0.03f), 0.5f);
}

TEST_F(SceneRenderTest, ACameraInsideASolidSeesOutThroughIt) {
    // As when the camera passes along the pole's axis: the pole's inside is not drawn.
    MakeCamera()->transform()->SetPosition({0, 0, 0});
    auto pole = content::MeshBuilder("Pole").Cylinder({0, 0, 0}, 1.0f, 1.0f, 40, 0, {}, 24).Build();
    Object("Pole", {0, 0, 0}, pole, MakeMaterial("grey", {0.6f, 0.6f, 0.6f}));
    Object("Beyond", {0, 0, 6}, Cube(2.0f),
           MakeMaterial("green", {0.1f, 0.8f, 0.2f}, Shading::Unlit));
    auto in = Show(3);
    PictureProbe p(in.lastFrame);
    // The green cube is straight ahead beyond the pole's wall, so a drawn inner wall would put
    // grey here and in the sky corner checked next.
    EXPECT_GT(p.FractionNear({0.45f, 0.45f, 0.55f, 0.55f}, {0.1f, 0.8f, 0.2f}, 0.03f), 0.9f);
    EXPECT_GT(p.FractionNear({0, 0, 0.1f, 0.1f}, kSky, 0.02f), 0.9f);
    // From outside, the same pole is solid.
    RestartEngine();
    // The restart calls for a new camera and pole object, while the mesh is held by the test and
    // used again.
    MakeCamera();
    // Unlit here, so that the grey reaches the screen unshaded and can be matched within 0.03.
    Object("Pole", {0, 0, 0}, pole, MakeMaterial("grey", {0.6f, 0.6f, 0.6f}, Shading::Unlit));
    auto out = Show(3);
    PictureProbe outside(out.lastFrame);
    EXPECT_GT(outside.FractionNear({0.48f, 0.3f, 0.52f, 0.7f}, {0.6f, 0.6f, 0.6f}, 0.03f), 0.9f);
}

TEST_F(SceneRenderTest, RainbowShadingShowsSeveralColoursAtOnceAndCycles) {
    MakeCamera();
    Object("Rainbow", {0, 0, 0}, Cube(3.0f), MakeMaterial("rainbow", {1, 1, 1}, Shading::Rainbow));
    // Spread between the strongest and weakest channel: 0 for a grey, 0.5 for (0.9, 0.5, 0.4). The
    // material is white, so a clear spread has to come from the rainbow shading.
    auto colourful = [](Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
    auto apart = [](Color a, Color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    Region low{0.49f, 0.54f, 0.51f, 0.55f}, high{0.49f, 0.45f, 0.51f, 0.46f};
    auto first = Show(5);
    PictureProbe p(first.lastFrame);
    Color a = p.Average(low), up = p.Average(high);
    EXPECT_GT(colourful(a), 0.2f) << PictureProbe::Describe(a);
    EXPECT_GT(apart(a, up), 0.15f)
        << PictureProbe::Describe(a) << " below " << PictureProbe::Describe(up);
    auto later = Show(40);
    Color b = PictureProbe(later.lastFrame).Average(low);
    EXPECT_GT(apart(a, b), 0.15f) << PictureProbe::Describe(a) << " then "
                                  << PictureProbe::Describe(b);
}

TEST_F(SceneRenderTest, ManyRenderersStayWithinTheDrawCallBudget) {
    MakeCamera();
    std::vector<engine::MeshPtr> shared{Cube(0.2f), Cube(0.25f), Cube(0.3f)};
    std::vector<engine::MaterialPtr> mats;
    for (int i = 0; i < 6; ++i)
        mats.push_back(MakeMaterial(
            std::to_string(i),
            {0.2f + 0.13f * static_cast<float>(i), 0.9f - 0.1f * static_cast<float>(i), 0.5f},
            i % 3 == 2 ? Shading::Unlit : Shading::Lit));
    // Every tenth cube gets its own mesh, 60 in all. The other 540 make only six mesh and material
    // pairs, since i % 6 picks the material and also fixes i % 3, the mesh. One draw per pair is
    // 66 calls, within the limit of 100, while one per object would be 600.
    for (int i = 0; i < 600; ++i) {
        // Most share a few meshes (as rings and coins do); some are one of a kind.
        auto mesh = i % 10 == 0 ? Cube(0.22f) : shared[static_cast<std::size_t>(i) % shared.size()];
        // A grid of 20 columns and 30 rows: the integer division i / 20 gives the row, so i = 45
        // is column 5 in row 2, at (-1.5, -4.3).
        float x = -3.0f + 0.3f * static_cast<float>(i % 20),
              y = -5.0f + 0.35f * static_cast<float>(i / 20);
        Object(std::to_string(i), {x, y, 0}, mesh, mats[static_cast<std::size_t>(i) % mats.size()]);
    }
    auto r = Show(3);
    EXPECT_LE(r.maxDrawCalls, 100);
    // Keeps the budget from being met by leaving cubes out: over 30% of the middle area must not
    // be sky.
    EXPECT_GT(PictureProbe(r.lastFrame).FractionDiffering({0.1f, 0.1f, 0.9f, 0.9f}, kSky), 0.3f);
}

TEST_F(SceneRenderTest, CharacterSquashesJustAfterAJump) {
    MakeCamera();
    auto* body = engine::SceneObject::Create("Dog");
    auto* anim = body->AddComponent<engine::Animator>();
    auto* model = engine::SceneObject::Create("Model", body);
    auto* skin = model->AddComponent<engine::SkinnedMeshRenderer>();
    skin->mesh = Cube(2.0f);
    skin->materials = {MakeMaterial("fur", {0.6f, 0.35f, 0.15f}, Shading::Unlit)};

    auto size = [&](const platform::DesktopRunner::Result& r) {
        return PictureProbe(r.lastFrame).BoundsDiffering({0, 0, 1, 1}, kSky, 0.05f);
    };
    auto rest = size(Show(6));
    int frame = 0;
    // Three frames before the last one: 0.05 s into the bounce.
    auto squashed = size(Show(6, [&] {
        if (++frame == 4) anim->SetTrigger("Jump");
    }));
    ASSERT_FALSE(rest.empty());
    // A blank picture gives an empty box of height 0, which would pass the height check below.
    ASSERT_FALSE(squashed.empty());
    EXPECT_LT(squashed.height(), static_cast<float>(rest.height()) * 0.92f)
        << squashed.height() << " vs " << rest.height();
    // Wider as well as lower: a model that merely shrank would pass the height check but fail
    // here.
    EXPECT_GT(squashed.width(), static_cast<float>(rest.width()) * 1.04f)
        << squashed.width() << " vs " << rest.width();
    // Half a second later, at 0.05 s for three frames, the bounce must be over and the height back
    // within 2 pixels.
    auto settled = size(Show(30));
    EXPECT_NEAR(settled.height(), rest.height(), 2);
}

TEST_F(SceneRenderTest, TrailStreamsBehindAMovingObject) {
    MakeCamera();
    auto* ball = engine::SceneObject::Create("Ball");
    ball->transform().SetPosition({-2.5f, 0, 0});
    auto* trail = ball->AddComponent<engine::TrailRenderer>();
    trail->time = 2.0f;
    trail->startWidth = 1.0f;
    trail->endWidth = 0.8f;
    // The same colour at both ends, so one colour can be tested along the whole ribbon.
    trail->colorGradient.keys = {{0, Color{1, 0.1f, 0.1f, 1}}, {1, Color{1, 0.1f, 0.1f, 1}}};
    auto r = Show(40, [&] {
        ball->transform().SetPosition(ball->transform().position() + Vec3{0.1f, 0, 0});
    });
    PictureProbe p(r.lastFrame);
    // The head ends near x = 1.4 (about 72% across); the ribbon lies to its left only.
    EXPECT_GT(p.FractionNear({0.15f, 0.48f, 0.6f, 0.52f}, {1, 0.1f, 0.1f}, 0.05f), 0.8f);
    EXPECT_LT(p.FractionDiffering({0.8f, 0.4f, 1.0f, 0.6f}, kSky, 0.03f), 0.01f);
}

TEST_F(SceneRenderTest, ParticlePuffBurstsAndFades) {
    MakeCamera();
    auto* o = engine::SceneObject::Create("Dust");
    auto* puff = o->AddComponent<engine::ParticlePuff>();
    puff->kind = "coins";
    puff->color = {1, 0.85f, 0.1f, 1};
    puff->count = 40;
    puff->lifetime = 1.0f;
    puff->speed = 3.0f;
    puff->size = 0.25f;
    Region around{0.2f, 0.3f, 0.8f, 0.7f};
    // Frame 15 is 0.25 s at 60 frames a second, well inside the lifetime of 1 s.
    auto early = Show(15);
    float seen = PictureProbe(early.lastFrame).FractionDiffering(around, kSky, 0.05f);
    EXPECT_GT(seen, 0.01f);
    // The engine keeps its state between Show calls, so this ends at frame 75, or 1.25 s, past the
    // lifetime.
    auto over = Show(60);
    // The whole picture is searched, as particles may have left the first region; 0.001 of a
    // 450x800 picture is 360 pixels.
    EXPECT_LT(PictureProbe(over.lastFrame).FractionDiffering({0, 0, 1, 1}, kSky, 0.02f), 0.001f);
}

}  // namespace
}  // namespace desktop_tests
