#include "content/ui/AdvertGate.h"

#include "engine/AppFacts.h"
#include "promo/BQConsentForm.h"

namespace content {

void AdvertGate::Update() {
    if (!target) return;
    const bool on =
        promo::BQConsentForm::downloadedEEALocation && engine::AppFacts::Current().online();
    if (target->activeSelf() != on) target->SetActive(on);
}

}  // namespace content
