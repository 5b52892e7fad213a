#pragma once
#include "services/RedMapleAdManager.h"

namespace services {

// Holds the way to the single advert facade.
class RedMaple {
  public:
    using RedMapleAdManager = services::RedMapleAdManager;

    // Never empty: a facade whose object was destroyed is created again.
    static RedMapleAdManager* RedMapleAdInstance();
};

}  // namespace services
