#pragma once
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/UiKit.h"
#include "engine/WidgetStyle.h"

namespace content {

// Small helpers that lay out the screens in the 720x1280 reference frame.
namespace ui {

extern const engine::Color kWhite, kInk, kAccent, kGold, kGreen, kPink, kShade, kPanel;
// The padlock drawn over what a rule keeps locked.
extern const engine::Color kLockInk;
// Coins paid into the wallet, on a light card; the shade behind a popup that must hide all.
extern const engine::Color kPayout, kDeepShade;
// Power-up badges: their frame and the shield's running time.
extern const engine::Color kBadge, kShieldTime;

// The game's look of its widgets: buttons on a darker lip, cards on a soft shadow, backdrops
// (over 60% of the frame) plain, light text with a dark rim. RegisterScenes sets it.
engine::WidgetStyle Style();

// The shapes, groups, panels and labels every screen is made of.
using engine::ui::Group;
using engine::ui::Label;
using engine::ui::Panel;
using engine::ui::Shape;
// Pinning to the window's edges.
using engine::ui::Cover;
using engine::ui::Pin;

// A coin icon and a number on a pill; returns the number's text.
engine::Text* CoinPill(engine::SceneObject* parent, const std::string& name, engine::Rect r);

// A hidden popup: a group with a shade over the screen and a card; returns the group.
engine::SceneObject* Popup(engine::SceneObject* parent, const std::string& name, engine::Rect card,
                           engine::Color shade = kShade);

// A padlock badge on a button's corner, shown while the button is locked; returns the badge.
engine::SceneObject* Padlock(engine::Button* button);

// Wraps a component operation as a click handler that does nothing once the component is gone.
template <typename T, typename F>
std::function<void()> Bind(T* target, F f) {
    engine::Ref<T> ref(target);
    return [ref, f] {
        if (T* t = ref.get()) f(*t);
    };
}

// A button with a rounded face and a caption child; the handler runs on click.
engine::Button* MakeButton(engine::SceneObject* parent, const std::string& name, engine::Rect r,
                           const std::string& caption, engine::Color face,
                           std::function<void()> onClick, int textSize = 44);

}  // namespace ui
}  // namespace content
