#pragma once

namespace engine {
class SceneObject;
}
namespace promo {
class BQConsentForm;
}

namespace content {

// The consent form of the gameplay scene on an object of its own, with its panel (a question card
// with Yes and No, hidden until the form shows it) on the given canvas, over what is there.
promo::BQConsentForm* BuildConsentForm(engine::SceneObject& canvas);

}  // namespace content
