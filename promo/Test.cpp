#include "promo/Test.h"

#include "promo/BQHouseAdManager.h"
#include "services/PluginInterface.h"

namespace promo {

void Test::Start() {
    auto* manager = services::PluginInterface::HouseAdInstance();
    if (!manager->downloaded) manager->GetXMLFromServer(true);
}

void Test::Update() {
    auto* manager = services::PluginInterface::HouseAdInstance();
    if (!manager->m_AdvertList || manager->m_AdvertList->empty()) return;
    if (!manager->m_AdvertList->front()->videoClipPath.empty() && advert && !advert->activeSelf())
        advert->SetActive(true);
}

}  // namespace promo
