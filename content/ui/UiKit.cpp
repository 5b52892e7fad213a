/*
 * Builds the widgets that the screens share out of the engine's groups, panels and labels, and
 * holds their palette and style values. Each builder creates its objects under the parent it is
 * given and hands back the one part a caller goes on to change: a text, a group, a button or a
 * badge. Child rects are offsets from their own widget's corner, so a widget's contents follow its
 * rect.
 */
#include "content/ui/UiKit.h"

#include "content/ui/LockBadge.h"

namespace content::ui {

const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kInk{0.16f, 0.18f, 0.30f, 1};
const engine::Color kAccent{1.0f, 0.45f, 0.35f, 1};
const engine::Color kGold{1.0f, 0.80f, 0.20f, 1};
const engine::Color kGreen{0.30f, 0.78f, 0.45f, 1};
const engine::Color kPink{1.0f, 0.55f, 0.75f, 1};
const engine::Color kShade{0.05f, 0.06f, 0.15f, 0.55f};
const engine::Color kPanel{0.98f, 0.97f, 1.0f, 1.0f};
const engine::Color kLockInk{0.13f, 0.13f, 0.16f, 1};
const engine::Color kPayout{0.12f, 0.58f, 0.30f, 1};
const engine::Color kDeepShade{0.05f, 0.06f, 0.15f, 0.82f};
const engine::Color kBadge{0.36f, 0.22f, 0.62f, 1};
const engine::Color kShieldTime{0.35f, 0.75f, 1.0f, 1};

engine::WidgetStyle Style() {
    engine::WidgetStyle s;
    s.buttonLip = true;
    s.lipShade = 0.68f;
    s.lipDrop = 7.0f;
    s.cardShadow = true;
    s.cardMinSide = 120.0f;
    s.cardShadowColor = {0.05f, 0.05f, 0.15f, 0.22f};
    s.cardShadowDrop = 10.0f;
    s.cardShadowSoftness = 22.0f;
    s.backdropShare = 0.6f;
    s.textRim = true;
    s.textRimLuma = 0.6f;
    s.textRimMinAlpha = 0.3f;
    s.textRimColor = {0.05f, 0.05f, 0.2f, 1};
    return s;
}

engine::Text* CoinPill(engine::SceneObject* parent, const std::string& name, engine::Rect r) {
    auto* pill = Panel(parent, name, r, {0.1f, 0.12f, 0.25f, 0.35f});
    pill->raycastTarget = false;
    // Centred by height: a pill 70 high puts the 50-unit coin at y = 10.
    Panel(pill->gameObject(), "CoinIcon", {10, (r.height - 50) / 2, 50, 50}, kGold, "coin")
        ->raycastTarget = false;
    // Up to the largest balance (ten digits) the number shrinks to stay inside the pill.
    auto* value = Label(pill->gameObject(), "Value", {66, 0, r.width - 76, r.height}, "0", 40,
                        kWhite, engine::TextAlign::Left);
    value->minFontSize = 16;
    return value;
}

// The shade is made before the card so that the card draws over it. The caller adds its content to
// the returned group and activates it to show the popup.
engine::SceneObject* Popup(engine::SceneObject* parent, const std::string& name, engine::Rect card,
                           engine::Color shade) {
    auto* g = Group(parent, name, false);
    Cover(Panel(g, "Shade", {0, 0, 720, 1280}, shade, "rect"));
    Panel(g, "Card", card, kPanel);
    return g;
}

engine::Button* MakeButton(engine::SceneObject* parent, const std::string& name, engine::Rect r,
                           const std::string& caption, engine::Color face,
                           std::function<void()> onClick, int textSize) {
    auto* o = engine::SceneObject::Create(name, parent);
    auto* b = o->AddComponent<engine::Button>();
    b->rect = r;
    b->color = face;
    // An empty handler is not registered, and an empty caption makes no "Text" child, so code that
    // looks for that child must expect none.
    if (onClick) b->AddListener(std::move(onClick));
    if (!caption.empty()) Label(o, "Text", {0, 0, r.width, r.height}, caption, textSize, kWhite);
    return b;
}

engine::SceneObject* Padlock(engine::Button* button) {
    if (!button) return nullptr;
    // A sibling drawn after the button, so the button's locked tint does not darken it.
    engine::SceneObject* parent =
        button->transform()->parent() ? button->transform()->parent()->gameObject() : nullptr;
    // The rect is read once, here, so the button needs its final place before this call. A button
    // at {160, 925, 400, 110} gets its badge at x = 516, y = 909, standing out 16 units past the
    // right and top edges.
    engine::Rect r = button->rect;
    auto* badge = Panel(parent, button->gameObject()->name() + "Padlock",
                        {r.x + r.width - 44, r.y - 16, 60, 60}, kWhite, "circle");
    badge->raycastTarget = false;
    Panel(badge->gameObject(), "Lock", {10, 8, 40, 40}, kLockInk, "lock")->raycastTarget = false;
    // The component goes on the button's object because the badge itself starts inactive.
    auto* look = button->gameObject()->AddComponent<LockBadge>();
    look->button = button;
    look->badge = badge->gameObject();
    badge->gameObject()->SetActive(false);
    return badge->gameObject();
}

}  // namespace content::ui
