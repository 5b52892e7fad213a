#include "app/web/PageState.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "app/stats/PlayObserver.h"
#include "content/ui/PauseCard.h"
#include "content/ui/WidgetNames.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/UISystem.h"
#include "game/GameManager.h"
#include "game/HelixController.h"
#include "promo/BQConsentForm.h"

namespace app {

namespace {

std::vector<std::string> g_states;
const tools::PlayObserver* g_observer = nullptr;

const char* StateName() {
    engine::Engine* e = engine::Engine::TryGet();
    auto* gm = e ? e->FindObjectOfType<game::GameManager>() : nullptr;
    // The order must match the enum's values, since currentState is the index; -1 (no engine or no
    // manager) and values past 3 give "none".
    const char* names[] = {"menu", "gameplay", "respawning", "shopping"};
    const int state = gm ? static_cast<int>(gm->currentState) : -1;
    return state >= 0 && state < 4 ? names[state] : "none";
}

}  // namespace

void SetPageObserver(const tools::PlayObserver* observer) { g_observer = observer; }

void NotePageState() {
    const char* now = StateName();
    if (!g_states.empty() && g_states.back() == now) return;
    // Dropping the oldest before adding holds the list at 32 when a 33rd change comes; repeats
    // never get this far.
    if (g_states.size() == kStatesKept) g_states.erase(g_states.begin());
    g_states.push_back(now);
}

std::string PageState() {
    nlohmann::ordered_json j;
    engine::Engine* e = engine::Engine::TryGet();
    j["frames"] = e ? e->frameCount() : 0;
    j["paused"] = e && e->paused();
    auto* pause = e ? e->FindObjectOfType<content::PauseCard>() : nullptr;
    j["pause_card"] = pause && pause->card && pause->card->activeInHierarchy();
    auto* gm = e ? e->FindObjectOfType<game::GameManager>() : nullptr;
    j["state"] = StateName();
    j["states"] = g_states;
    auto* form = e ? e->FindObjectOfType<promo::BQConsentForm>() : nullptr;
    auto* notice = e ? e->FindObject(content::widgets::kSaveNotice) : nullptr;
    j["save_notice"] = notice && notice->activeInHierarchy();
    j["consent_open"] = form && form->Panel && form->Panel->activeInHierarchy();
    auto* helix = e ? e->FindObjectOfType<game::HelixController>() : nullptr;
    j["tower_degrees"] = helix ? helix->transform()->rotation().YawDegrees() : 0.0f;
    j["plays"] = g_observer ? g_observer->Tally().plays : 0;
    j["coins"] = gm ? gm->Coins : 0;
    j["errors"] = engine::EngineLog::ErrorCount();
    // Where each button that can be pressed now sits, in the page's CSS pixels.
    nlohmann::ordered_json buttons = nlohmann::ordered_json::object();
    const double ratio = emscripten_get_device_pixel_ratio();
    if (e)
        for (const auto& o : e->objects()) {
            auto* b = o->GetComponent<engine::Button>();
            if (!b || !b->interactable || !o->activeInHierarchy()) continue;
            const engine::Rect r = b->CanvasRect();
            const engine::Vec2 at = e->ui().CanvasToScreen({r.x + r.width / 2, r.y + r.height / 2});
            buttons[o->name()] = {at.x / ratio, at.y / ratio};
        }
    j["buttons"] = buttons;
    return j.dump();
}

}  // namespace app

extern "C" EMSCRIPTEN_KEEPALIVE const char* skypaw_web_state() {
    // Static, so the returned pointer outlives the call; the next call overwrites the text, so the
    // caller must copy it and not free it.
    static std::string last;
    last = app::PageState();
    return last.c_str();
}
