#pragma once
#include "engine/Mesh.h"

namespace content {

// The game's procedural models, built once and shared.
struct Models {
    // A ring segment: submesh 0 the grass top, submesh 1 the dirt sides.
    static engine::MeshPtr Segment(float startDeg, float sweepDeg);
    static engine::MeshPtr Pole();
    static engine::MeshPtr Coin();
    static engine::MeshPtr Gem();
    static engine::MeshPtr Orb();
    static engine::MeshPtr CoinStack();
    // Animals face -Z (towards the camera); submesh 0 takes the skin, submesh 1 eyes and nose.
    static engine::MeshPtr Dog();
    static engine::MeshPtr Pony();
    static engine::MeshPtr Cat();
};

}  // namespace content
