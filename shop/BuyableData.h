#pragma once
#include "shop/Buyable.h"

namespace shop {

// An item paired with its stored owned flag; its position in the game manager's list is the
// item's index in the preference store.
struct BuyableData {
    BuyablePtr thisBuyable;
    bool isUnlocked = false;
};

}  // namespace shop
