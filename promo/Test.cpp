#include "promo/Test.h"

#include "engine/AppFacts.h"
#include "engine/Engine.h"
#include "promo/BQHouseAdManager.h"
#include "services/PluginInterface.h"

namespace promo {

void Test::Start() {
    auto* manager = services::PluginInterface::HouseAdInstance();
    if (manager->downloaded) return;
    if (engine::Engine::Get().app().online()) {
        manager->GetXMLFromServer(true);
        return;
    }
    // The cached adverts are there at once; only the fetch, which without reachability can only
    // fail, waits for the device to come online.
    if (!manager->cacheRead()) manager->LoadXmlFromCache();
    waitingForNetwork_ = true;
}

void Test::Update() {
    auto* manager = services::PluginInterface::HouseAdInstance();
    if (waitingForNetwork_ && engine::Engine::Get().app().online()) {
        waitingForNetwork_ = false;
        if (!manager->downloaded) manager->StartTask(manager->DownloadXmlFromServer());
    }
    if (!manager->m_AdvertList || manager->m_AdvertList->empty()) return;
    if (!manager->m_AdvertList->front()->videoClipPath.empty() && advert && !advert->activeSelf())
        advert->SetActive(true);
}

}  // namespace promo
