#include "engine/Button.h"

#include "engine/Engine.h"

namespace engine {

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    ++clicks_;
    // A handler may reload the scene or remove listeners; run over a copy.
    auto handlers = onClick_;
    for (auto& h : handlers) Engine::Get().Guard(this, "onClick", h);
    return true;
}

}  // namespace engine
