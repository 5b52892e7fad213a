#pragma once
#include "engine/Component.h"

namespace engine {

class Camera : public Component {
  public:
    Color backgroundColor{0.2f, 0.3f, 0.5f, 1};
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 200.0f;
    bool isMain = true;

    void OnEnable() override;
    void OnDisable() override;
    // The first enabled main camera, or null.
    static Camera* main();

    // Screen pixel (top-left origin) to a world ray, for the given screen size.
    void ScreenPointToRay(Vec2 screen, int width, int height, Vec3& origin, Vec3& direction) const;
    // World point to screen pixels; z is the distance in front of the camera (negative behind).
    Vec3 WorldToScreenPoint(Vec3 world, int width, int height) const;
};

}  // namespace engine
