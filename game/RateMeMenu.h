#pragma once
#include <string>

#include "engine/Component.h"

namespace game {

// The one-time popup asking the player to rate the app; either answer counts.
class RateMeMenu : public engine::Component {
  public:
    void RateUs();
    void ClosePopup();
    // The app-details page of this app on the store site of the configuration keys.
    std::string StoreLink() const;
};

}  // namespace game
