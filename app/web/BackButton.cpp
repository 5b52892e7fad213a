#include "app/web/BackButton.h"

#include <emscripten.h>

#include "content/ui/WidgetNames.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"

namespace app {

namespace {

// clang-format off
// The entry is pushed at the first gesture (browsers skip entries a page made without one when
// going back) and again after each back the game used.
EM_JS(void, skypaw_back_install, (), {
    let armed = false;
    const arm = () => {
        if (armed) return;
        armed = true;
        history.pushState({skypaw : "game"}, "");
    };
    for (const type of ["touchend", "click", "keydown"])
        window.addEventListener(type, arm, {capture : true});
    window.addEventListener("popstate", () => {
        if (!armed) return;
        armed = false;
        if (Module._skypaw_web_back && Module._skypaw_web_back())
            arm();
        else
            history.back();
    });
});
// clang-format on

// The buttons that close what is open, the topmost first: popups over panels over the shop.
constexpr const char* kClosers[] = {
    content::widgets::kNotEnoughCoinsOkButton, content::widgets::kUnlockOkButton,
    // A reward's popup closes by taking the reward: back must not lose it.
    content::widgets::kClaimButton, content::widgets::kRateNotNowButton,
    content::widgets::kCloseSettingsButton, content::widgets::kMoreGamesBackButton,
    content::widgets::kShopBackButton};

}  // namespace

void InstallBackButton() { skypaw_back_install(); }

bool GoBack() {
    engine::Engine* e = engine::Engine::TryGet();
    if (!e) return false;
    auto* gm = e->FindObjectOfType<game::GameManager>();
    const bool inRun = gm && (gm->currentState == game::GameState::Gameplay ||
                              gm->currentState == game::GameState::Respawning);
    // The pause card waits for a tap.
    if (e->paused() && inRun) return true;
    for (const char* name : kClosers) {
        engine::SceneObject* o = e->FindObject(name);
        auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
        if (button && button->interactable && o->activeInHierarchy() && button->Click())
            return true;
    }
    if (inRun) {
        e->RequestPause();
        return true;
    }
    return false;
}

}  // namespace app

extern "C" EMSCRIPTEN_KEEPALIVE int skypaw_web_back() { return app::GoBack() ? 1 : 0; }
