#pragma once
#include <vector>

#include "shop/Buyable.h"

namespace content {

// The catalogue of skins from assets/catalogue.json. Items are made once per process and shared,
// so their owned flags span scene reloads.
struct Catalogue {
    std::vector<shop::BuyablePtr> items;  // the stored order: item i is saved as i_Unlocked
    std::vector<shop::BuyablePtr> dog, pony, cat;  // each animal's eight, in shop order
    std::vector<shop::BuyablePtr> scoreItems, playedItems;
    shop::BuyablePtr smashedItem, powerupsItem, finalWorldItem;

    static const Catalogue& Get();
    // Throws std::runtime_error when the data does not describe a usable catalogue.
    static Catalogue Parse(const std::string& json);

  private:
    static Catalogue ParseItems(const std::string& json);
};

}  // namespace content
