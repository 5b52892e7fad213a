#pragma once
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"

namespace content {

// Small helpers that lay out the screens in the 720x1280 reference frame.
namespace ui {

extern const engine::Color kWhite, kInk, kAccent, kGold, kGreen, kPink, kShade, kPanel;

engine::SpritePtr Shape(const std::string& shape);

engine::SceneObject* Group(engine::SceneObject* parent, const std::string& name, bool active = true);
engine::Image* Panel(engine::SceneObject* parent, const std::string& name, engine::Rect r, engine::Color c,
                     const std::string& shape = "rounded");
engine::Text* Label(engine::SceneObject* parent, const std::string& name, engine::Rect r, const std::string& text,
                    int size, engine::Color c = kWhite, engine::TextAlign align = engine::TextAlign::Center);
// A button with a rounded face and a caption child; the handler runs on click.
engine::Button* MakeButton(engine::SceneObject* parent, const std::string& name, engine::Rect r,
                           const std::string& caption, engine::Color face, std::function<void()> onClick,
                           int textSize = 44);

}  // namespace ui
}  // namespace content
