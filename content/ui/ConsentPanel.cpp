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
    auto* panel = u::Popup(canvas, "ConsentPanel", {80, 330, 560, 640});
    u::Label(panel, "Title", {80, 360, 560, 80}, "ADVERTS", 56, u::kInk);
    u::Label(panel, "Question", {100, 450, 520, 120}, "MAY WE PERSONALISE\nYOUR ADVERTS?", 38,
             u::kInk);
    // What the player agrees to, and where to read more, before answering.
    // Its lines are broken by hand; the size gives way rather than the renderer breaking them
    // again, which would push the last line under the button.
    u::Label(panel, "Note", {100, 575, 520, 110},
             "PERSONALISED ADVERTS ARE CHOSEN FROM\nWHAT THE ADVERT NETWORK KNOWS ABOUT\nYOUR "
             "DEVICE. YOU CAN CHANGE THIS IN SETTINGS.",
             22, u::kInk)
        ->minFontSize = 16;
    u::MakeButton(panel, "ConsentPrivacyButton", {190, 692, 340, 56}, "PRIVACY POLICY",
                  {0.6f, 0.62f, 0.7f, 1}, std::move(openPrivacy), 28);
    auto* yes = u::MakeButton(panel, "ConsentYesButton", {120, 790, 230, 110}, "YES", u::kGreen,
                              nullptr, 48);
    auto* no = u::MakeButton(panel, "ConsentNoButton", {370, 790, 230, 110}, "NO",
                             {0.6f, 0.62f, 0.7f, 1}, nullptr, 48);

    auto* form = engine::SceneObject::Create("ConsentForm")->AddComponent<promo::BQConsentForm>();
    form->Panel = panel;
    form->YesButton = yes;
    form->NoButton = no;
    return form;
}

}  // namespace content
