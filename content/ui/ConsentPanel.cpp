#include "content/ui/Screens.h"
#include "content/ui/UiKit.h"
#include "engine/Canvas.h"
#include "engine/SceneObject.h"
#include "promo/BQConsentForm.h"

namespace content {

namespace u = ui;

promo::BQConsentForm* BuildConsentForm() {
    auto* canvas = engine::SceneObject::Create("ConsentCanvas");
    canvas->AddComponent<engine::Canvas>()->sortingOrder = 2;
    auto* panel = u::Popup(canvas, "ConsentPanel", {80, 360, 560, 560});
    u::Label(panel, "Title", {80, 400, 560, 80}, "ADVERTS", 56, u::kInk);
    u::Label(panel, "Question", {100, 500, 520, 130}, "MAY WE PERSONALISE\nYOUR ADVERTS?", 38,
             u::kInk);
    u::Label(panel, "Note", {100, 640, 520, 90}, "YOU CAN CHANGE THIS\nIN SETTINGS.", 26, u::kInk);
    auto* yes = u::MakeButton(panel, "ConsentYesButton", {120, 770, 230, 110}, "YES", u::kGreen,
                              nullptr, 48);
    auto* no = u::MakeButton(panel, "ConsentNoButton", {370, 770, 230, 110}, "NO",
                             {0.6f, 0.62f, 0.7f, 1}, nullptr, 48);

    auto* form = engine::SceneObject::Create("ConsentForm")->AddComponent<promo::BQConsentForm>();
    form->Panel = panel;
    form->YesButton = yes;
    form->NoButton = no;
    return form;
}

}  // namespace content
