#pragma once
#include <string>

#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/Sprite.h"
#include "engine/Text.h"

namespace engine {

class UiAnchor;

// Small helpers that lay out UI widgets in a canvas's reference frame, for every screen the game
// or a backend builds.
namespace ui {

// A sprite the renderer draws as a named shape ("rect", "rounded", "circle", ...), one per shape.
SpritePtr Shape(const std::string& shape);

SceneObject* Group(SceneObject* parent, const std::string& name, bool active = true);
Image* Panel(SceneObject* parent, const std::string& name, Rect r, Color c,
             const std::string& shape = "rounded");
// Labels never take clicks: the button or panel under them does.
Text* Label(SceneObject* parent, const std::string& name, Rect r, const std::string& text, int size,
            Color c = Color{1, 1, 1, 1}, TextAlign align = TextAlign::Center);

// Pins the widgets under `o` to the window's edges: x -1 left, 1 right, y -1 top, 1 bottom, 0 stays
// with the centred reference box. Bars sit on the window's edges, whatever its shape. Returns o.
SceneObject* Pin(SceneObject* o, float x, float y);
// Stretches a widget over the whole window, beyond the reference box (shades, veils, strips);
// `acrossOnly` stretches it across the window's width alone. Returns the widget's anchor.
UiAnchor* Cover(Component* widget, bool acrossOnly = false);

}  // namespace ui
}  // namespace engine
