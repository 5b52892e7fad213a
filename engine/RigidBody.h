#pragma once
#include "engine/Component.h"

namespace engine {

enum class ForceMode { Force, Impulse, VelocityChange };

// A moving body. Only dynamic (non-kinematic) bodies are moved by the physics step.
class RigidBody : public Component {
  public:
    Vec3 velocity;
    float mass = 1.0f;
    bool useGravity = true;
    // Keeps the body on a vertical line: the physics step never moves it along x or z.
    bool freezePositionX = false;
    bool freezePositionZ = false;

    bool isKinematic() const { return kinematic_; }
    void SetKinematic(bool on);
    // Impulse is a change of momentum; a kinematic body ignores forces.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

    void Awake() override;
    void OnDestroy() override;

  private:
    bool kinematic_ = false;
};

}  // namespace engine
