#pragma once
#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"

namespace content {

// A padlock over a button while a rule keeps it locked, so it reads as locked, not broken.
class LockBadge : public engine::Component {
  public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::SceneObject> badge;
    // A hidden button takes its padlock with it (the badge is a sibling, not a child).
    void OnDisable() override {
        if (badge && badge->activeSelf()) badge->SetActive(false);
    }
    void Update() override {
        if (!badge) return;
        bool locked = button && !button->interactable && button->gameObject()->activeInHierarchy();
        if (badge->activeSelf() != locked) badge->SetActive(locked);
    }
};

}  // namespace content
