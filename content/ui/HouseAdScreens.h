#pragma once
#include "engine/SceneObject.h"

namespace content {

// The house-advert displays and the more-games panel of the gameplay scene.
//
// In the menu's house-advert group: a small display of the slot "menu" and the video display of
// the slot "video", which the feed's starter shows once a video is cached. On the death screen:
// a full-screen display of the slot "gameover". Each falls back to its slot + "FallBack". The
// feed's starter sits on the canvas, outside the gated group, so the feed comes at start.
void BuildMenuHouseAds(engine::SceneObject* houseAdGroup, engine::SceneObject* canvas);
void BuildDeathHouseAd(engine::SceneObject* deathScreen);
// The panel over the whole canvas, its manager, and the menu button that opens it.
void BuildMoreGames(engine::SceneObject* canvas, engine::SceneObject* menu);

}  // namespace content
