/*
 * Both answers set hasRated on the game manager and hide the popup; they differ only in whether
 * the store page is opened.
 */
#include "game/RateMeMenu.h"

#include "engine/AppFacts.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "services/PluginInterface.h"

namespace game {

// The key's value must not end in a slash, because the path appended to it starts with one.
std::string RateMeMenu::StoreLink() const {
    return services::PluginInterface::GetKey("Publisher/StoreSite") +
           "/store/apps/details?id=" + engine::Engine::Get().app().identifier + "&gl=GB";
}

void RateMeMenu::RateUs() {
    if (GameManager* gm = GameManager::instance.get()) gm->hasRated = true;
    engine::Engine::Get().app().OpenURL(StoreLink());
    gameObject()->SetActive(false);
}

void RateMeMenu::ClosePopup() {
    if (GameManager* gm = GameManager::instance.get()) gm->hasRated = true;
    gameObject()->SetActive(false);
}

}  // namespace game
