#pragma once
#include "engine/Template.h"

namespace content {

// The ring template: every layout of the three pools and the coin layout, one coin and the three
// power-ups, wired into a PlatformController. Segment objects sit two levels below the ring root
// (ring → layout → segment), as the character's contact rules expect.
engine::Template MakeRingTemplate();

}  // namespace content
