#pragma once
#include <array>
#include <string>
#include <vector>

#include "promo/BQHouseAd.h"

namespace promo {

// One slot's rotation list. The rotation position is shared by every slot of the same advert type.
class BQHouseAdSlot {
  public:
    std::string Name;
    BQHouseAdPtr DefaultAdvert;
    static inline std::array<int, 2> currentAdIndex{};
    static inline std::array<bool, 2> isFirstAdSet{};
    std::vector<BQHouseAdPtr> m_AdList;

    void AddAdvert(BQHouseAdPtr ad) { m_AdList.push_back(std::move(ad)); }
    // The next advert of the rotation; null for an empty list. An Inactive display has no
    // rotation entry and gets nothing.
    BQHouseAdPtr GetNextAdvert(AdvertType adType);
    void Reverse();

    // Process-lifetime state starts fresh in a new process; tests that run many games in one
    // process start it fresh here.
    static void ResetRotation() {
        currentAdIndex = {};
        isFirstAdSet = {};
    }
};

}  // namespace promo
