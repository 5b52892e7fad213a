#include "promo/BQConsentForm.h"

#include <nlohmann/json.hpp>

#include "engine/AppFacts.h"
#include "engine/Button.h"
#include "engine/DownloadRequest.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Printable.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "services/PluginInterface.h"
#include "services/RedMaple.h"
#include "services/RedMapleAdManager.h"

namespace promo {

using engine::EngineLog;
using services::RedMaple;
using services::RedMapleAdManager;

namespace {
// The reply goes into the log; a host must not be able to write lines of its own there.
constexpr std::size_t kLoggedReplyChars = 300;

// Without a GameManager this is false, so the region check is not held back before the game
// exists.
bool InGameplay() {
    game::GameManager* gm = game::GameManager::instance.get();
    return gm && gm->currentState == game::GameState::Gameplay;
}
}  // namespace

void BQConsentForm::Awake() { StartTask(PeriodicallyTryGettingEEALocation()); }

void BQConsentForm::Start() {
    // The listeners capture a Ref and test it at each click instead of relying on a bare this.
    engine::Ref<BQConsentForm> self(this);
    if (YesButton)
        YesButton->AddListener([self] {
            if (self) self->YesOnClick();
        });
    if (NoButton)
        NoButton->AddListener([self] {
            if (self) self->NoOnClick();
        });
}

// Show or Hide can run in every frame, so both must stand being called again in the state they
// already set.
void BQConsentForm::Update() {
    if (downloadedEEALocation)
        ShowConsentForm();
    else
        Hide();
}

// This only ever opens the form. Once the region is known, Update no longer calls Hide, and the
// panel closes through a button.
void BQConsentForm::ShowConsentForm() {
    if (!hasPickedConsent() && isInEEAOrUnknown) Show();
}

void BQConsentForm::Show() {
    // The banner makes room for the panel; Hide brings it back.
    RedMaple::RedMapleAdInstance()->HideBanner();
    if (Panel) Panel->SetActive(true);
    showing = true;
    StartTask(DisableCoinsGemsPanel());
}

void BQConsentForm::Hide() {
    showing = false;
    if (Panel) Panel->SetActive(false);
    RedMaple::RedMapleAdInstance()->ShowBanner();
}

// The choice is stored before Hide. If hasPickedConsent were still false, the next Update would
// open the form again.
void BQConsentForm::YesOnClick() {
    SetPersonalisedAdsStatus(true);
    RedMapleAdManager::SetGDPR(true);
    Hide();
}

void BQConsentForm::NoOnClick() {
    SetPersonalisedAdsStatus(false);
    RedMapleAdManager::SetGDPR(false);
    Hide();
}

// hasPickedConsent is set for a refusal as well, so "no" also ends the asking. SetGDPR gets the
// value read back from the store, so the network is told what was stored.
void BQConsentForm::SetPersonalisedAdsStatus(bool areAllowed) {
    hasPickedConsent(true);
    personalisedAdsAllowed(areAllowed);
    RedMapleAdManager::SetGDPR(personalisedAdsAllowed());
}

std::optional<bool> BQConsentForm::ReadRegionReply(const std::string& body) {
    // With exceptions turned off by the last argument, malformed text comes back as a discarded
    // value instead of throwing.
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) return std::nullopt;
    auto it = reply.find("is_request_in_eea_or_unknown");
    // "{}" gives false, while "[]" or a key holding the text "yes" gives nothing and so leads to
    // another request.
    if (it == reply.end()) return false;
    if (!it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

// The first check starts at once, later ones follow every kRetrySeconds. Offline or during
// gameplay a pass starts no check but still waits, so asking resumes by itself.
engine::TimedTask BQConsentForm::PeriodicallyTryGettingEEALocation() {
    while (!downloadedEEALocation) {
        // An earlier check still waiting for its reply is not waited for.
        if (engine::Engine::Get().app().online() && !InGameplay())
            StartTask(CheckIsInEEAOrUnknown(
                services::PluginInterface::GetKey("Publisher/ConsentHost") + kRegionPath));
        // The wait stands outside the condition; without it an offline pass would loop without
        // ever giving the frame back.
        co_await engine::WaitSeconds(kRetrySeconds);
    }
}

engine::TimedTask BQConsentForm::CheckIsInEEAOrUnknown(std::string url) {
    auto request = engine::DownloadRequest::Get(url);
    request->SetMaxBytes(kMaxReplyBytes);
    request->Send();
    co_await request;
    // A failed request, or a reply that is not the region answer, changes nothing: the next
    // pass asks again.
    if (request->error().empty()) {
        const std::string body = request->text();
        // This tests whether there is an answer, not what it says: a reply of false enters the
        // branch too.
        if (std::optional<bool> inArea = ReadRegionReply(body)) {
            // No co_await lies between this line and the assignment of isInEEAOrUnknown, so the
            // task is not suspended with the flag set and the old region value in place.
            downloadedEEALocation = true;
            EngineLog::Log("isInEEAOrUnknown downloadedString: " +
                           engine::Printable(body, kLoggedReplyChars));
            EngineLog::Log(std::string("isInEEAOrUnknown jsonValue: ") +
                           (*inArea ? "True" : "False"));
            isInEEAOrUnknown = *inArea;
        }
    }
    // Reached after a failed check as well as an answered one, so both calls can run once per pass
    // and must stand repetition.
    RedMapleAdManager* ads = RedMaple::RedMapleAdInstance();
    ads->CreateAds();
    ads->LoadInterstitial();
}

// What the form should do to the coins and gems panel is not settled; the pause it waits is kept
// so that whatever it becomes starts at the same moment.
engine::TimedTask BQConsentForm::DisableCoinsGemsPanel() { co_await engine::WaitSeconds(0.1); }

}  // namespace promo
