/*
 * Joins consent flags kept in the engine's preferences with region fields held in memory to decide
 * whether adverts may show.
 */
#include "services/AdvertGate.h"

#include "engine/Engine.h"
#include "engine/PreferenceStore.h"

namespace services {

namespace {
// A key never written falls back to 0, so an unanswered question reads the same as a stored false.
bool ReadFlag(const std::string& key) { return engine::Engine::Get().prefs().GetInt(key, 0) > 0; }
void WriteFlag(const std::string& key, bool value) {
    engine::Engine::Get().prefs().SetInt(key, value ? 1 : 0);
}
}  // namespace

bool AdvertGate::hasPickedConsent() { return ReadFlag("hasPickedConsent"); }
void AdvertGate::hasPickedConsent(bool value) { WriteFlag("hasPickedConsent", value); }

bool AdvertGate::personalisedAdsAllowed() { return ReadFlag("personalisedAdsAllowed"); }
void AdvertGate::personalisedAdsAllowed(bool value) { WriteFlag("personalisedAdsAllowed", value); }

bool AdvertGate::isGermany() { return ReadFlag("isGermany"); }
void AdvertGate::isGermany(bool value) { WriteFlag("isGermany", value); }

bool AdvertGate::AdvertsAllowed() {
    // isInEEAOrUnknown starts false, so without the first test the gate would open before a region
    // answer arrived.
    return downloadedEEALocation && (!isInEEAOrUnknown || hasPickedConsent());
}

}  // namespace services
