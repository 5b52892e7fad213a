#pragma once
#include "engine/Component.h"

namespace promo {

// The consent component. Here: the region flags of this run, the stored consent answers and the
// advert gate computed from them.
class BQConsentForm : public engine::Component {
  public:
    // In memory only: every start of the app asks the region again.
    static inline bool isInEEAOrUnknown = false;
    static inline bool downloadedEEALocation = false;  // a region answer has arrived; never cleared

    // Stored under keys of the same names: written as 1 or 0 (not flushed), read as "above 0".
    static bool hasPickedConsent();
    static void hasPickedConsent(bool value);
    bool personalisedAdsAllowed() const;
    void personalisedAdsAllowed(bool value);
    static bool isGermany();
    static void isGermany(bool value);

    // Adverts may be shown: the region has answered, and it is outside the area or the player
    // has answered the form (either way).
    static bool AdvertsAllowed();
};

}  // namespace promo
