#pragma once
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TimedTask.h"
#include "services/AdvertGate.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace promo {

// The consent form: asks the region service every 5 seconds until it answers, shows the panel
// while the answer places the player in the consent region and no choice is stored, stores the
// choice and passes it to the advert network. Its static and stored fields are the consent state,
// from which the advert gate is computed; they live in services::AdvertGate, where the advert
// facade below reads them, and show here under the same names.
class BQConsentForm : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> Panel;
    engine::Ref<engine::Button> YesButton;
    engine::Ref<engine::Button> NoButton;
    engine::Ref<engine::SceneObject> coinsGemsPanel;  // no operation uses it yet
    static inline bool showing = false;               // set by Show(), cleared by Hide()

    // In memory only: every start of the app asks the region again.
    static inline bool& isInEEAOrUnknown = services::AdvertGate::isInEEAOrUnknown;
    // A region answer has arrived; never cleared.
    static inline bool& downloadedEEALocation = services::AdvertGate::downloadedEEALocation;

    // Stored under keys of the same names: written as 1 or 0 (not flushed), read as "above 0".
    static bool hasPickedConsent() { return services::AdvertGate::hasPickedConsent(); }
    static void hasPickedConsent(bool value) { services::AdvertGate::hasPickedConsent(value); }
    static bool personalisedAdsAllowed() { return services::AdvertGate::personalisedAdsAllowed(); }
    static void personalisedAdsAllowed(bool value) {
        services::AdvertGate::personalisedAdsAllowed(value);
    }
    static bool isGermany() { return services::AdvertGate::isGermany(); }
    static void isGermany(bool value) { services::AdvertGate::isGermany(value); }

    // Adverts may be shown: the region has answered, and it is outside the area or the player
    // has answered the form (either way).
    static bool AdvertsAllowed() { return services::AdvertGate::AdvertsAllowed(); }

    void Awake() override;
    void Start() override;
    void Update() override;

    void YesOnClick();
    void NoOnClick();
    void Show();
    void Hide();
    void ShowConsentForm();
    void SetPersonalisedAdsStatus(bool areAllowed);

    engine::TimedTask PeriodicallyTryGettingEEALocation();
    engine::TimedTask CheckIsInEEAOrUnknown(std::string url);
    engine::TimedTask DisableCoinsGemsPanel();

    static constexpr double kRetrySeconds = 5.0;
    static constexpr const char* kRegionPath = "/getconfig/pubvendors";
    // A region reply is a few dozen bytes; anything past this is not one.
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;

    // The region reply's answer: nothing when the body is not a JSON object or its key holds
    // something other than a boolean; false when the key is absent.
    static std::optional<bool> ReadRegionReply(const std::string& body);
};

}  // namespace promo
