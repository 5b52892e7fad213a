#pragma once
#include "engine/AppFacts.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"

namespace content {

// Says why the more-games panel is empty instead of leaving it blank: without a connection the
// games cannot be loaded; with one they are still on their way (the panel asks again by itself).
class MoreGamesNotice : public engine::Component {
  public:
    static constexpr const char* kOffline =
        "NO CONNECTION\n<size=30>THE GAMES CANNOT BE LOADED\nWITHOUT A CONNECTION</size>";
    static constexpr const char* kLoading = "LOADING THE GAMES...";

    engine::Ref<engine::SceneObject> tiles;  // the panel's tile grid
    engine::Ref<engine::Text> text;

    void OnEnable() override { Update(); }
    void Update() override {
        if (!text) return;
        const bool empty = !tiles || tiles->transform().childCount() == 0;
        if (text->gameObject()->activeSelf() != empty) text->gameObject()->SetActive(empty);
        if (empty) text->text = engine::Engine::Get().app().online() ? kLoading : kOffline;
    }
};

}  // namespace content
