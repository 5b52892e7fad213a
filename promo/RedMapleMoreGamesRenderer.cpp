/*
 * Copies its advert's picture onto a RawImage and passes presses on with the advert's adURL and
 * the slot name. The panel sets advert after creating the tile, and the picture may arrive later
 * still, so Update keeps looking until there is one.
 */
#include "promo/RedMapleMoreGamesRenderer.h"

#include "engine/Button.h"
#include "engine/EngineLog.h"
#include "engine/RawImage.h"
#include "engine/SceneObject.h"
#include "promo/BQHouseAdInterface.h"

namespace promo {

void RedMapleMoreGamesRenderer::SetAdvert(BQHouseAdPtr a) {
    advert = std::move(a);
    slotName = advert ? advert->slotId : std::string();
}

void RedMapleMoreGamesRenderer::Start() {
    if (auto* button = gameObject()->GetComponentInParent<engine::Button>()) {
        engine::Ref<RedMapleMoreGamesRenderer> self(this);
        button->AddListener([self] {
            if (self) self->Click();
        });
    }
    auto* raw = GetComponent<engine::RawImage>();
    if (raw && advert && advert->image) raw->picture = advert->image;
}

void RedMapleMoreGamesRenderer::Update() {
    if (!advert) return;
    auto* raw = GetComponent<engine::RawImage>();
    // Copied only while empty, so a picture already shown is left alone.
    if (raw && !raw->picture) raw->picture = advert->image;
}

void RedMapleMoreGamesRenderer::Click() {
    engine::EngineLog::Log("MORE GAMES CLICKED");
    if (advert) BQHouseAdInterface::OpenHouseAdUrl(advert->adURL, slotName);
}

}  // namespace promo
