#pragma once
#include "engine/Math.h"

namespace engine {

// How a renderer dresses the screen's widgets beyond their own rect and colour. The game sets it
// (content/ui/UiKit's style); until then widgets draw plain, with no lip, shadow or text rim.
// Lengths are canvas reference units.
struct WidgetStyle {
    // A button's face sits on a lip: the face's colour times lipShade, lipDrop below it.
    bool buttonLip = false;
    float lipShade = 1.0f;
    float lipDrop = 0.0f;
    // A rounded panel whose shorter side is over cardMinSide floats on a soft shadow.
    bool cardShadow = false;
    float cardMinSide = 0.0f;
    Color cardShadowColor{0, 0, 0, 0};  // its alpha is scaled by the card's
    float cardShadowDrop = 0.0f;
    float cardShadowSoftness = 0.0f;
    // A widget covering more than this share of the reference frame is a backdrop: neither lip
    // nor shadow.
    float backdropShare = 1.0f;
    // Light text (luma above textRimLuma, alpha above textRimMinAlpha) gets a thin dark rim and
    // a soft drop in textRimColor, at the text's own alpha.
    bool textRim = false;
    float textRimLuma = 1.0f;
    float textRimMinAlpha = 1.0f;
    Color textRimColor{0, 0, 0, 1};
};

}  // namespace engine
