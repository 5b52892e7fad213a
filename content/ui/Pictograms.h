#pragma once
#include <memory>
#include <string>

#include "engine/Picture.h"

namespace content {

// The game's pictograms (the animals' faces, the coin, the paw, the hand, the settings icons …),
// kept as a table of named outlines and shades. Each is drawn when asked for, into a
// grey-and-alpha picture that the sprite's colour tints, and shared while it is held.
inline constexpr int kPictogramSide = 160;  // pixels

// The picture for a pictogram name; null for names the table does not hold.
std::shared_ptr<const engine::Picture> Pictogram(const std::string& name);

// Hands every pictogram name to the running engine's UI system, so a renderer can draw them.
void RegisterPictograms();

}  // namespace content
