/*
 * Keeps a list of enabled cameras and converts between screen pixels and world space. The two
 * conversions mirror each other, so a change to the aspect, field of view or y direction in one
 * must be made in the other.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/SceneObject.h"

namespace engine {

namespace {
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cams;
    return cams;
}
}  // namespace

void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() {
    auto& c = Cameras();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// The list is in order of enabling, so a camera switched off and on again goes to the back.
Camera* Camera::main() {
    for (Camera* c : Cameras())
        if (c->isMain) return c;
    return nullptr;
}

void Camera::ScreenPointToRay(Vec2 s, int width, int height, Vec3& origin, Vec3& direction) const {
    float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    float t = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    // Maps pixels to -1..1: on a 720 wide screen, x 360 gives 0 and x 720 gives 1.
    float nx = (s.x / static_cast<float>(width)) * 2.0f - 1.0f;
    float ny = 1.0f - (s.y / static_cast<float>(height)) * 2.0f;
    Vec3 local{nx * t * aspect, ny * t, 1.0f};
    origin = transform()->position();
    direction = Normalize(transform()->rotation() * local);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int width, int height) const {
    Vec3 local = transform()->rotation().Inverse() * (world - transform()->position());
    float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    float t = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    // A point level with the camera has no projection; returning zeros avoids a division by almost
    // zero.
    if (std::abs(local.z) < 1e-6f) return {0, 0, 0};
    float nx = local.x / (local.z * t * aspect);
    float ny = local.y / (local.z * t);
    return {(nx + 1) * 0.5f * static_cast<float>(width),
            (1 - ny) * 0.5f * static_cast<float>(height), local.z};
}

}  // namespace engine
