#include "promo/BQConsentForm.h"

#include <string>

#include "engine/Engine.h"
#include "engine/PreferenceStore.h"

namespace promo {

namespace {
bool ReadFlag(const std::string& key) { return engine::Engine::Get().prefs().GetInt(key, 0) > 0; }
void WriteFlag(const std::string& key, bool value) { engine::Engine::Get().prefs().SetInt(key, value ? 1 : 0); }
}  // namespace

bool BQConsentForm::hasPickedConsent() { return ReadFlag("hasPickedConsent"); }
void BQConsentForm::hasPickedConsent(bool value) { WriteFlag("hasPickedConsent", value); }

bool BQConsentForm::personalisedAdsAllowed() const { return ReadFlag("personalisedAdsAllowed"); }
void BQConsentForm::personalisedAdsAllowed(bool value) {
    WriteFlag("personalisedAdsAllowed", value);
}

bool BQConsentForm::isGermany() { return ReadFlag("isGermany"); }
void BQConsentForm::isGermany(bool value) { WriteFlag("isGermany", value); }

bool BQConsentForm::AdvertsAllowed() {
    return downloadedEEALocation && (!isInEEAOrUnknown || hasPickedConsent());
}

}  // namespace promo
