#pragma once
#include <string>

#include "engine/Component.h"
#include "promo/BQHouseAd.h"

namespace promo {

// One tile of the more-games panel: shows its app's picture and opens its store page when pressed.
class RedMapleMoreGamesRenderer : public engine::Component {
  public:
    std::string slotName;
    BQHouseAdPtr advert;

    void SetAdvert(BQHouseAdPtr a);
    void Start() override;
    void Update() override;
    void Click();
};

}  // namespace promo
