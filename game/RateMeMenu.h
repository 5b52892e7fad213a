#pragma once
#include <string>

#include "engine/Component.h"

namespace game {

// The one-time popup asking the player to rate the app; either answer counts.
class RateMeMenu : public engine::Component {
public:
    // The store's web address (HTTPS); a setting of the build.
    std::string storeSite = "https://store.skypaw-games.example";

    void RateUs();
    void ClosePopup();
    // The app-details page of this app in the store.
    std::string StoreLink() const;
};

}  // namespace game
