#include "promo/BQAdRenderer.h"

#include "engine/AppFacts.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Printable.h"
#include "engine/RawImage.h"
#include "engine/SceneObject.h"
#include "engine/VideoPlayer.h"
#include "promo/BQHouseAdInterface.h"
#include "promo/BQHouseAdManager.h"
#include "promo/HouseAdLimits.h"
#include "services/PluginInterface.h"

namespace promo {

namespace {
std::string PictureText(const std::shared_ptr<engine::PictureAsset>& p) {
    return p ? "Picture(" + std::to_string(p->width()) + "x" + std::to_string(p->height()) + ")"
             : std::string();
}
}  // namespace

void BQAdRenderer::OnEnable() {
    const std::string packageId = services::PluginInterface::GetPackageName();
    auto* manager = services::PluginInterface::HouseAdInstance();
    BQHouseAdPtr a = manager->GetAdFromSlot(slotName, advertType);
    // An advert for this very app counts as no advert. A slot named "Menu" then asks for
    // "MenuFallBack".
    if (!a || a->adURL == packageId) {
        a = manager->GetAdFromSlot(slotName + "FallBack", advertType);
        if (!a) {
            advert = nullptr;
            return;
        }
    }
    // The fallback may promote this app too; then no advert is set and Update stays idle.
    if (a->adURL == packageId)
        advert = nullptr;
    else
        SetAdvert(a);
}

namespace {
// The manager has checked the cached file; the player opens and checks it again itself.
bool VideoReady(const BQHouseAd& a) { return a.videoReady && !a.videoClipPath.empty(); }
}  // namespace

void BQAdRenderer::Update() {
    if (!advert || shown_) return;
    // Not re-picked from the rotation: the advert chosen at enabling is the one that appears.
    const bool ready = advert->IsVideo() ? VideoReady(*advert) : advert->image != nullptr;
    if (ready) SetAdvert(advert);
}

void BQAdRenderer::SetAdvert(BQHouseAdPtr a) {
    if (!a) return;
    shown_ = false;
    engine::EngineLog::Log("Setting image " + PictureText(a->image) + " , " +
                           engine::Printable(a->slotId, HouseAdLimits::kMaxSlotIdBytes));
    advert = a;
    // A link the store would not take leaves the advert on show but not clickable.
    if (auto* button = gameObject()->GetComponentInChildren<engine::Button>(true))
        button->interactable = BQHouseAdInterface::IsPackageId(a->adURL);
    auto* video = GetComponent<engine::VideoPlayer>();
    auto* raw = gameObject()->GetComponentInChildren<engine::RawImage>(true);
    if (a->IsVideo()) {
        // Not cached yet: nothing is played.
        if (!VideoReady(*a)) return;
        shown_ = true;
        if (!video) return;
        engine::EngineLog::Log("Setting image " + engine::Printable(a->videoClipPath, 300));
        video->url = a->videoClipPath;
        video->isLooping = true;
        video->Play();
        return;
    }
    if (!a->image) return;
    shown_ = true;
    if (!raw) return;
    engine::EngineLog::Log("Setting image " + PictureText(a->image));
    if (video) video->Stop();  // the picture replaces a video shown before
    raw->picture = a->image;
}

void BQAdRenderer::Close() { gameObject()->SetActive(false); }

// Without a connection the click is dropped, since the store page could not load.
void BQAdRenderer::Click() {
    if (!engine::Engine::Get().app().online()) return;
    engine::EngineLog::Log("Advert clicked");
    if (advert) BQHouseAdInterface::OpenHouseAdUrl(advert->adURL, slotName);
}

}  // namespace promo
