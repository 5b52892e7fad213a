#pragma once
#include <string>

#include "engine/Component.h"

namespace tools {

// Sits on the character after its own components and hears the same contacts once the
// character has dealt with them: a power-up it took is switched off by then, and a deadly
// segment that ended the run has left the game on the death screen.
class ContactWitness : public engine::Component {
  public:
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    long doubleCoins = 0, shields = 0, coinPlatforms = 0;
    // The layout of the deadly segment that ended the run; cleared by the reader.
    std::string killedBy;
};

}  // namespace tools
