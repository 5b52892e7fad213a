#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace tools {

// Sits on the character after its own components and hears the same contacts once the
// character has dealt with them: a power-up it took is switched off by then, and a deadly
// segment that ended the run has left the game on the death screen.
class ContactWitness : public engine::Component {
  public:
    // The designer's score band of a score, -1 outside them all.
    static int BandOf(long score);

    // Rings smashed so far by the manager's count: a contact that raised it smashed its ring.
    explicit ContactWitness(int smashedSoFar) : smashed_(smashedSoFar) {}

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    long doubleCoins = 0, shields = 0, coinPlatforms = 0;
    long coinsTaken = 0;
    // Rings the character reached (fell through, smashed or died on), by layout and by the
    // score band it was in.
    std::map<std::string, long> ringsByLayout;
    std::vector<long> ringsByBand;
    // The layout of the deadly segment that ended the run; cleared by the reader.
    std::string killedBy;

  private:
    void Met(const engine::SceneObject* piece);
    int smashed_;
};

}  // namespace tools
