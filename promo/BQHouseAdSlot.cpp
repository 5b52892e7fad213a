/*
 * Hands out adverts in turn from a start drawn at random once per advert type, then steps through
 * whichever slot's list is asked.
 */
#include "promo/BQHouseAdSlot.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/RandomGenerator.h"

namespace promo {

BQHouseAdPtr BQHouseAdSlot::GetNextAdvert(AdvertType adType) {
    if (adType != AdvertType::Small && adType != AdvertType::FullScreen) return nullptr;
    const auto t = static_cast<std::size_t>(adType);
    const int n = static_cast<int>(m_AdList.size());
    int& p = currentAdIndex[t];
    if (!isFirstAdSet[t]) {
        // An empty first list also uses up the random start, so later calls begin at 0.
        p = n > 0 ? engine::Engine::Get().random().Range(0, n) : 0;
        isFirstAdSet[t] = true;
    }
    if (n == 0) {
        engine::EngineLog::LogError("BQHouseAdSlot: Advert list was empty");
        return nullptr;
    }
    // The position may come from another slot's longer list: a 5 left there restarts a list of
    // three at 0.
    if (p >= n || p < 0) p = 0;
    BQHouseAdPtr ad = m_AdList[static_cast<std::size_t>(p)];
    p = p + 1;
    return ad;
}

void BQHouseAdSlot::Reverse() { std::reverse(m_AdList.begin(), m_AdList.end()); }

}  // namespace promo
