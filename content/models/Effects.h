#pragma once
#include "engine/Template.h"

namespace content {

// The effect templates the character instantiates.
struct Effects {
    static engine::Template PopupText();  // "+1" on the world-space canvas
    static engine::Template Dust();
    static engine::Template Smash();
    static engine::Template CoinBurst();
    static engine::Template ChangePuff();
};

}  // namespace content
