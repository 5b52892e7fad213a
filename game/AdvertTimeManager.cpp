#include "game/AdvertTimeManager.h"

#include "engine/SceneObject.h"

namespace game {

engine::Ref<AdvertTimeManager> AdvertTimeManager::instance;

void AdvertTimeManager::Awake() {
    if (instance == this) return;
    if (AdvertTimeManager* older = instance.get()) {
        // Every load of the gameplay scene brings a fresh record; the newest one wins, but it
        // takes over the running countdown, or each restart would start the pacing again.
        useTimer = older->useTimer;
        AdvertTimer = older->AdvertTimer;
        processingAd = older->processingAd;
        showingAd = older->showingAd;
        engine::SceneObject::Destroy(older->gameObject());
    }
    instance = this;
    engine::SceneObject::DontDestroyOnLoad(gameObject());
}

}  // namespace game
