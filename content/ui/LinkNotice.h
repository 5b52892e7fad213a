#pragma once
#include "engine/AppFacts.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace content {

// Says on screen, for a moment, that a link the player tapped cannot be opened here: without it
// a tap on terms, privacy, rate-us, a tile or an advert would seem to do nothing.
class LinkNotice : public engine::Component {
  public:
    static constexpr double kSeconds = 2.5;
    engine::Ref<engine::SceneObject> notice;

    void Start() override { seen_ = engine::Engine::Get().app().unopenedLinks(); }
    void Update() override {
        if (!notice) return;
        auto& e = engine::Engine::Get();
        if (e.app().unopenedLinks() != seen_) {
            seen_ = e.app().unopenedLinks();
            until_ = e.time() + kSeconds;
        }
        const bool on = e.time() < until_;
        if (notice->activeSelf() != on) notice->SetActive(on);
    }

  private:
    int seen_ = 0;
    double until_ = -1;
};

}  // namespace content
