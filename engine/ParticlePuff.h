#pragma once
#include <string>

#include "engine/Component.h"

namespace engine {

// A short burst of particles; its object removes itself when the burst is over.
class ParticlePuff : public Component {
  public:
    std::string kind;  // "dust", "smash", "coins", "change" …: how a backend draws it
    Color color{1, 1, 1, 1};
    int count = 12;
    float lifetime = 0.8f;
    float speed = 2.0f;
    float size = 0.15f;

    void Start() override;
    void Update() override;
    double startTime() const { return start_; }

  private:
    double start_ = 0;
};

}  // namespace engine
