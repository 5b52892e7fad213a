#pragma once
#include <string>

namespace services {

// The consent state the advert gate is computed from. The consent form above
// (promo::BQConsentForm, which shows these under its own names) asks for the region and stores
// the player's answer; the advert facade and the rewarded videos read the gate here.
struct AdvertGate {
    // In memory only: every start of the app asks the region again.
    static inline bool isInEEAOrUnknown = false;
    static inline bool downloadedEEALocation = false;  // a region answer has arrived; never cleared

    // Stored under keys of the same names: written as 1 or 0 (not flushed), read as "above 0".
    static bool hasPickedConsent();
    static void hasPickedConsent(bool value);
    static bool personalisedAdsAllowed();
    static void personalisedAdsAllowed(bool value);
    static bool isGermany();
    static void isGermany(bool value);

    // Adverts may be shown: the region has answered, and it is outside the area or the player
    // has answered the form (either way).
    static bool AdvertsAllowed();
};

}  // namespace services
