#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "platform/gles/scene/SceneVertex.h"

namespace engine {
class TrailRenderer;
}

namespace platform {

// The point history behind each trail: the model only says how a trail looks, so the backend
// remembers where its object has been.
class TrailHistory {
  public:
    // A jump longer than this in one frame is a teleport (a respawn), not motion.
    static constexpr float kTeleportDistance = 3.0f;

    // Adds this frame's head position of a visible trail.
    void Record(const engine::TrailRenderer& trail, double now);
    // Forgets trails not recorded since the last call (hidden or destroyed).
    void EndFrame();
    // Appends the ribbon as camera-facing triangles: wide and gradient start at the head.
    void Emit(const engine::TrailRenderer& trail, double now, engine::Vec3 cameraPos,
              std::vector<SceneVertex>& out) const;
    std::size_t pointCount(const engine::TrailRenderer& trail) const;

  private:
    struct Point {
        engine::Vec3 p;
        double t;
    };
    struct Track {
        std::shared_ptr<engine::LifeHandle> life;
        std::deque<Point> points;
        bool seen = false;
    };
    std::unordered_map<const engine::TrailRenderer*, Track> tracks_;
};

}  // namespace platform
