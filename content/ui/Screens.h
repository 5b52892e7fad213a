#pragma once
#include <functional>

namespace game {
class CameraMovement;
class GameManager;
class HelixController;
}  // namespace game
namespace player {
class CharacterMovement;
}
namespace engine {
class SceneObject;
}
namespace promo {
class BQConsentForm;
}

namespace content {

struct Tuning;

// One builder per screen of the gameplay scene. Each lays out its screen under `parent` in the
// 720x1280 reference frame and hands the pieces the game drives to their owners.

// Heads-up display: the run's score and coins, the double-coins badge, the power-up caption and
// the shield timer, and the drag hint. `parent` is the world's root, so the display goes with
// the world while the shop is open.
void BuildHud(engine::SceneObject& parent, game::GameManager& gm,
              player::CharacterMovement& character, game::HelixController& helix);

// Title, high score, balance and the play, shop, free-coins and settings buttons, and the hand
// that points at the shop after the first death.
void BuildStartMenu(engine::SceneObject* parent, game::GameManager& gm,
                    game::CameraMovement& camera);

// The card after a death: the run's text, high score and balance, restart and continue.
void BuildDeathScreen(engine::SceneObject* parent, game::GameManager& gm,
                      game::CameraMovement& camera);

// Music and sound toggles, terms, privacy, advert consent and the version.
void BuildSettingsPanel(engine::SceneObject* parent, game::GameManager& gm);

// The coin-video reward, rate-me and unlock popups.
void BuildRewardPopup(engine::SceneObject* parent, game::GameManager& gm, const Tuning& tuning);
void BuildRateMePopup(engine::SceneObject* parent, game::GameManager& gm);
void BuildUnlockPopup(engine::SceneObject* parent, player::CharacterMovement& character);
// The card shown while the app is away; the game waits for a tap behind it.
void BuildPauseCard();
// A moment's notice when a tapped link cannot be opened.
void BuildLinkNotice(engine::SceneObject* parent);

// The consent form on an object of its own, with its panel (a question card with Yes and No,
// hidden until the form shows it) on a canvas above every other, the shop's included: the
// answer can arrive on any screen. Its privacy link runs `openPrivacy`.
promo::BQConsentForm* BuildConsentForm(std::function<void()> openPrivacy);

}  // namespace content
