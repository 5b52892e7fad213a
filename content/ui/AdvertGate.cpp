#include "content/ui/AdvertGate.h"

#include "engine/AppFacts.h"
#include "engine/Engine.h"
#include "promo/BQConsentForm.h"

namespace content {

void AdvertGate::Update() {
    if (!target) return;
    const bool on =
        promo::BQConsentForm::downloadedEEALocation && engine::Engine::Get().app().online();
    if (target->activeSelf() != on) target->SetActive(on);
}

}  // namespace content
