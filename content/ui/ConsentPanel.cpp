#include <functional>

#include "content/ui/Screens.h"
#include "content/ui/UiKit.h"
#include "engine/Canvas.h"
#include "engine/SceneObject.h"
#include "promo/BQConsentForm.h"

namespace content {

namespace u = ui;

promo::BQConsentForm* BuildConsentForm(std::function<void()> openPrivacy) {
    auto* canvas = engine::SceneObject::Create("ConsentCanvas");
    canvas->AddComponent<engine::Canvas>()->sortingOrder = 2;
    auto* panel = u::Popup(canvas, "ConsentPanel", {60, 290, 600, 680});
    u::Label(panel, "Title", {60, 310, 600, 80}, "ADVERTS", 56, u::kInk);
    u::Label(panel, "Question", {80, 395, 560, 110}, "MAY WE PERSONALISE\nYOUR ADVERTS?", 38,
             u::kInk);
    // What the player agrees to, and where to read more, before answering. Its lines are short
    // and broken by hand, so that it reads at 12 CSS pixels or more on the narrowest phone
    // (a 300-pixel-wide window shows a canvas unit as 0.42 pixels).
    u::Label(panel, "Note", {70, 510, 580, 190},
             "PERSONALISED ADVERTS ARE\nCHOSEN FROM WHAT THE ADVERT\nNETWORK KNOWS ABOUT YOUR\n"
             "DEVICE. YOU CAN CHANGE THIS\nIN SETTINGS.",
             30, u::kInk)
        ->minFontSize = 29;
    u::MakeButton(panel, "ConsentPrivacyButton", {190, 712, 340, 60}, "PRIVACY POLICY",
                  {0.6f, 0.62f, 0.7f, 1}, std::move(openPrivacy), 28);
    auto* yes = u::MakeButton(panel, "ConsentYesButton", {100, 800, 240, 110}, "YES", u::kGreen,
                              nullptr, 48);
    auto* no = u::MakeButton(panel, "ConsentNoButton", {380, 800, 240, 110}, "NO",
                             {0.6f, 0.62f, 0.7f, 1}, nullptr, 48);

    auto* form = engine::SceneObject::Create("ConsentForm")->AddComponent<promo::BQConsentForm>();
    form->Panel = panel;
    form->YesButton = yes;
    form->NoButton = no;
    return form;
}

}  // namespace content
