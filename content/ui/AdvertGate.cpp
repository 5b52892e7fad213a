/*
 * Works out each frame whether adverts may show and switches the target to match.
 */
#include "content/ui/AdvertGate.h"

#include "engine/AppFacts.h"
#include "engine/Engine.h"
#include "promo/BQConsentForm.h"
#include "promo/BQHouseAdManager.h"
#include "services/PluginInterface.h"

namespace content {

void AdvertGate::Update() {
    if (!target) return;
    bool on = promo::BQConsentForm::downloadedEEALocation && engine::Engine::Get().app().online();
    if (on && needsAdverts) {
        const auto& list = services::PluginInterface::HouseAdInstance()->m_AdvertList;
        // A null or empty list keeps the target hidden; later frames ask again.
        on = list && !list->empty();
    }
    // Acts only on a change.
    if (target->activeSelf() != on) target->SetActive(on);
}

}  // namespace content
