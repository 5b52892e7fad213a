/*
 * Builds the game's meshes in code, each from a few primitives given to a MeshBuilder, and hands
 * out shared pointers to them. Fixed shapes sit in function-local statics, so the first call
 * builds and later calls return the same mesh, while ring segments go through a cache keyed by
 * their angles. Sizes taken from Tuning are read only when a mesh is first built, so a later
 * change there does not reach meshes that already exist.
 */
#include "content/models/Models.h"

#include <map>
#include <utility>

#include "content/Tuning.h"
#include "content/models/MeshBuilder.h"

namespace content {

using engine::Quat;
using engine::Vec3;

// The key holds both angles in whole tenths of a degree, cut towards zero: 30 and 60 give (300,
// 600), and 30.04 would share the entry of 30. The radii and half height are not in the key, so
// segments are right only while those stay constant.
engine::MeshPtr Models::Segment(float startDeg, float sweepDeg) {
    static std::map<std::pair<int, int>, engine::MeshPtr> cache;
    auto key = std::make_pair(static_cast<int>(startDeg * 10), static_cast<int>(sweepDeg * 10));
    // Indexing inserts an empty pointer for a new key, and the reference lets the build below fill
    // that same entry.
    auto& m = cache[key];
    if (!m) {
        const Tuning& t = Tuning::Get();
        m = MeshBuilder("Segment", 2)
                .RingSector(t.innerRadius, t.outerRadius, startDeg, sweepDeg, t.halfHeight, 0, 1)
                .Build();
    }
    return m;
}

engine::MeshPtr Models::Pole() {
    // Centred on the origin with height 40, the pole runs from y = -20 to y = 20.
    static auto m =
        MeshBuilder("Pole")
            .Cylinder({0, 0, 0}, Tuning::Get().poleRadius, Tuning::Get().poleRadius, 40, 0, {}, 24)
            .Build();
    return m;
}

engine::MeshPtr Models::Coin() {
    // The cylinder's own axis is Y, so the quarter turn about X lays it along Z and the coin
    // stands on its rim.
    static auto m = MeshBuilder("Coin")
                        .Cylinder({0, 0, 0}, 0.28f, 0.28f, 0.08f, 0, Quat::Euler(90, 0, 0), 20)
                        .Build();
    return m;
}

engine::MeshPtr Models::Gem() {
    // Two six-sided cones meet base to base: the upper spans y from -0.005 to 0.245, the lower
    // from -0.255 to -0.005, both with radius 0.3 at the join.
    static auto m = MeshBuilder("Gem")
                        .Cylinder({0, 0.12f, 0}, 0.3f, 0.0f, 0.25f, 0, {}, 6)
                        .Cylinder({0, -0.13f, 0}, 0.0f, 0.3f, 0.25f, 0, {}, 6)
                        .Build();
    return m;
}

engine::MeshPtr Models::Orb() {
    static auto m = MeshBuilder("Orb").Sphere({0, 0, 0}, {0.3f, 0.3f, 0.3f}, 0, {}, 10).Build();
    return m;
}

engine::MeshPtr Models::CoinStack() {
    // The centres are 0.09 apart and each disc is 0.07 thick, which leaves a gap of 0.02 so that
    // the discs read as separate.
    static auto m = MeshBuilder("CoinStack")
                        .Cylinder({0, -0.12f, 0}, 0.26f, 0.26f, 0.07f)
                        .Cylinder({0, -0.03f, 0}, 0.26f, 0.26f, 0.07f)
                        .Cylinder({0, 0.06f, 0}, 0.26f, 0.26f, 0.07f)
                        .Cylinder({0, 0.15f, 0}, 0.26f, 0.26f, 0.07f)
                        .Build();
    return m;
}

engine::MeshPtr Models::Dog() {
    // The lambda is called on the spot, so this longer build still runs just once, as the static's
    // initialiser.
    static auto m = [] {
        MeshBuilder b("Dog", 2);
        b.Sphere({0, 0, 0.05f}, {0.24f, 0.2f, 0.28f});        // body
        b.Sphere({0, 0.2f, -0.16f}, {0.19f, 0.18f, 0.18f});   // head
        b.Sphere({0, 0.15f, -0.32f}, {0.09f, 0.07f, 0.09f});  // snout
        b.Sphere({-0.17f, 0.18f, -0.12f}, {0.05f, 0.13f, 0.08f}, 0,
                 Quat::Euler(0, 0, -20));  // ears
        b.Sphere({0.17f, 0.18f, -0.12f}, {0.05f, 0.13f, 0.08f}, 0, Quat::Euler(0, 0, 20));
        b.Sphere({0, 0.12f, 0.33f}, {0.04f, 0.04f, 0.12f}, 0, Quat::Euler(-40, 0, 0));  // tail
        for (float x : {-0.13f, 0.13f})
            for (float z : {-0.1f, 0.18f}) b.Cylinder({x, -0.2f, z}, 0.05f, 0.06f, 0.14f);
        b.Sphere({-0.07f, 0.25f, -0.32f}, {0.03f, 0.035f, 0.02f}, 1);  // eyes
        b.Sphere({0.07f, 0.25f, -0.32f}, {0.03f, 0.035f, 0.02f}, 1);
        // The snout ends at z = -0.32 - 0.09 = -0.41, so the nose is centred right at its tip.
        b.Sphere({0, 0.18f, -0.41f}, {0.035f, 0.03f, 0.025f}, 1);  // nose
        return b.Build();
    }();
    return m;
}

engine::MeshPtr Models::Pony() {
    static auto m = [] {
        MeshBuilder b("Pony", 2);
        b.Sphere({0, 0, 0.05f}, {0.22f, 0.2f, 0.3f});
        b.Cylinder({0, 0.17f, -0.17f}, 0.09f, 0.08f, 0.22f, 0, Quat::Euler(-30, 0, 0));  // neck
        b.Sphere({0, 0.32f, -0.25f}, {0.14f, 0.15f, 0.2f}, 0, Quat::Euler(25, 0, 0));    // head
        b.Cylinder({-0.08f, 0.47f, -0.2f}, 0.04f, 0.0f, 0.12f);                          // ears
        b.Cylinder({0.08f, 0.47f, -0.2f}, 0.04f, 0.0f, 0.12f);
        // The mane and tail go into submesh 1 with the eyes, so they take the second material and
        // do not change with the skin.
        b.Box({0, 0.33f, -0.05f}, {0.05f, 0.16f, 0.26f}, 1, Quat::Euler(-20, 0, 0));   // mane
        b.Sphere({0, 0.05f, 0.36f}, {0.05f, 0.12f, 0.05f}, 1, Quat::Euler(30, 0, 0));  // tail
        for (float x : {-0.12f, 0.12f})
            for (float z : {-0.12f, 0.2f}) b.Cylinder({x, -0.22f, z}, 0.045f, 0.05f, 0.2f);
        b.Sphere({-0.08f, 0.36f, -0.38f}, {0.03f, 0.035f, 0.02f}, 1);
        b.Sphere({0.08f, 0.36f, -0.38f}, {0.03f, 0.035f, 0.02f}, 1);
        return b.Build();
    }();
    return m;
}

engine::MeshPtr Models::Cat() {
    static auto m = [] {
        MeshBuilder b("Cat", 2);
        b.Sphere({0, 0, 0.05f}, {0.23f, 0.19f, 0.26f});
        b.Sphere({0, 0.22f, -0.14f}, {0.2f, 0.17f, 0.17f});
        b.Cylinder({-0.12f, 0.38f, -0.14f}, 0.06f, 0.0f, 0.14f, 0, Quat::Euler(0, 0, 15));  // ears
        b.Cylinder({0.12f, 0.38f, -0.14f}, 0.06f, 0.0f, 0.14f, 0, Quat::Euler(0, 0, -15));
        b.Cylinder({0, 0.22f, 0.36f}, 0.035f, 0.03f, 0.38f, 0, Quat::Euler(-25, 0, 0));  // tail
        for (float x : {-0.12f, 0.12f})
            for (float z : {-0.08f, 0.17f}) b.Cylinder({x, -0.19f, z}, 0.045f, 0.05f, 0.12f);
        b.Sphere({-0.07f, 0.25f, -0.29f}, {0.035f, 0.04f, 0.02f}, 1);
        b.Sphere({0.07f, 0.25f, -0.29f}, {0.035f, 0.04f, 0.02f}, 1);
        b.Sphere({0, 0.19f, -0.31f}, {0.025f, 0.02f, 0.02f}, 1);
        return b.Build();
    }();
    return m;
}

}  // namespace content
