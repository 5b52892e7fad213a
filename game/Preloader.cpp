/*
 * Puts the pause and the scene load in a task of their own, so Start can go on to the advert and
 * analytics calls without waiting for either.
 */
#include "game/Preloader.h"

#include "engine/Engine.h"
#include "services/GoogleAnalytics.h"
#include "services/PluginInterface.h"
#include "services/RedMaple.h"

namespace game {

void Preloader::Start() {
    engine::Engine::Get().SetTargetFrameRate(60);
    StartTask(Load());
    auto* ads = services::RedMaple::RedMapleAdInstance();
    ads->CreateAds();
    ads->LoadVideo();
    ads->LoadInterstitial();
    services::PluginInterface::GoogleAnalyticsInstance()->LogEvent("Game", "Opened", "Game Opened",
                                                                   0);
}

engine::TimedTask Preloader::Load() {
    co_await engine::WaitSeconds(kPause);
    auto& scenes = engine::Engine::Get().scenes();
    scenes.backgroundLoadingPriority = engine::SceneLoader::LoadingPriority::High;
    op = scenes.LoadSceneAsync("Gameplay");
    // The lambda holds its own share of the operation, so the wait does not depend on op keeping
    // its value.
    auto loaded = [loading = op] { return loading->isDone; };
    co_await engine::WaitUntil(loaded);
}

}  // namespace game
