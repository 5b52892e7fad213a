#include "content/ui/ShopBuilder.h"

#include <functional>
#include <string>

#include "content/Catalogue.h"
#include "content/models/Models.h"
#include "content/models/ShopItem.h"
#include "content/ui/CoinVideoOffer.h"
#include "content/ui/Pulse.h"
#include "content/ui/SectionTab.h"
#include "content/ui/ShopLook.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidgetNames.h"
#include "engine/Canvas.h"
#include "game/CameraMovement.h"
#include "game/GameManager.h"
#include "shop/ShopManager.h"

namespace content {

namespace {
using engine::Ref;
using engine::SceneObject;
using engine::TextAlign;
namespace u = ui;

// Fills two things in one call: the label is returned, so its words can be changed, and the group
// around it goes out through `panelOut`, so the whole rule can be switched. The four rules use the
// same rect and would overlap if shown together.
engine::Text* InfoPanel(SceneObject* parent, const char* name, const std::string& text,
                        Ref<SceneObject>& panelOut) {
    auto* p = u::Group(parent, name, false);
    panelOut = p;
    // Long rules wrap onto a second line inside the card.
    return u::Label(p, "Text", {90, 815, 540, 80}, text, 32, u::kInk);
}

// The hidden root with the shop manager, its items, materials, model templates and three strips.
shop::ShopManager* ShopRoot(SceneObject* root) {
    const Catalogue& cat = Catalogue::Get();
    auto* shop = root->AddComponent<shop::ShopManager>();
    // Dog, pony, cat is the order throughout: lists, item templates and strips here, and the tabs
    // in SectionTabs. Changing it in one place would put one animal's tab over another's items.
    shop->Item1Buyables = cat.dog;
    shop->Item2Buyables = cat.pony;
    shop->Item3Buyables = cat.cat;
    shop->UnlockedMat = engine::MakeMaterial("Unlocked", {0.45f, 0.85f, 0.55f});
    shop->LockedMat = engine::MakeMaterial("Locked", {0.62f, 0.62f, 0.70f});
    shop->Section1ShopItem = MakeShopItem("Dog", Models::Dog());
    shop->Section2ShopItem = MakeShopItem("Pony", Models::Pony());
    shop->Section3ShopItem = MakeShopItem("Cat", Models::Cat());
    // Addresses of the manager's own Ref members, so that the loop can fill three separately named
    // fields.
    Ref<SceneObject>* strips[] = {&shop->ShopItem1Parent, &shop->ShopItem2Parent,
                                  &shop->ShopItem3Parent};
    const char* stripNames[] = {"ShopItem1Parent", "ShopItem2Parent", "ShopItem3Parent"};
    for (int i = 0; i < 3; ++i) {
        auto* s = SceneObject::Create(stripNames[i], root);
        // Starting at x 0 puts the first item in the centre. ShopLook::Page follows the same rule,
        // moving the strip to minus kItemSpacing times the index, so the third item needs two
        // spacings to the left.
        s->transform().SetLocalPosition({0, shop::ShopManager::kStripHeight, 0});
        *strips[i] = s;
    }
    return shop;
}

void SectionTabs(SceneObject* ui, shop::ShopManager* shop, game::GameManager& gm) {
    const char* tabs[] = {"DOG", "PONY", "CAT"};
    for (int i = 0; i < 3; ++i) {
        // ChangeSection is given 1 to 3, while the Section value for the mark below comes from
        // `i`, 0 to 2. For PONY `i` is 1, so the call is ChangeSection(2) and the cast uses 1.
        int section = i + 1;
        std::function<void()> onTab =
            u::Bind(shop, [section](shop::ShopManager& s) { s.ChangeSection(section); });
        if (section == 2) {
            // The pony tab is where the first-death tutorial sends the player.
            Ref<game::GameManager> g(&gm);
            // The capture copies the old handler before the assignment replaces it, so the new one
            // calls the old one and not itself. The section changes first, then the tutorial is
            // told.
            onTab = [onTab, g] {
                onTab();
                if (g) g->ShopTutorialDisable();
            };
        }
        // Tabs 180 wide in steps of 210 leave gaps of 30: x is 60, 270 and 480. The row ends at
        // 660, so both sides of the 720 frame keep a margin of 60.
        auto* tab = u::MakeButton(ui, std::string("Tab") + tabs[i],
                                  {60.0f + 210.0f * static_cast<float>(i), 160, 180, 80}, tabs[i],
                                  {0.45f, 0.5f, 0.85f, 1}, onTab, 36);
        auto* mark = tab->gameObject()->AddComponent<SectionTab>();
        mark->shop = shop;
        mark->face = tab;
        // The cast needs the enumerators to stay in tab order; otherwise the wrong tab would look
        // chosen.
        mark->section = static_cast<shop::ShopManager::Section>(i);
        mark->chosen = {0.38f, 0.42f, 0.92f, 1};
        mark->other = {0.66f, 0.69f, 0.86f, 1};
    }
}

// Information panel under the centred model: the price or the unlock rule, progress, buy and use.
// It ends short of BACK by its shadow and a gap.
void InfoCard(SceneObject* ui, shop::ShopManager* shop) {
    u::Panel(ui, "InfoCard", {40, 796, 640, 284}, u::kPanel);
    {
        auto* cost = u::Group(ui, "UnlockCostParent", false);
        shop->UnlockCostParent = cost;
        u::Panel(cost, "CoinIcon", {250, 835, 50, 50}, u::kGold, "coin");
        shop->costText =
            u::Label(cost, "Cost", {310, 830, 200, 60}, "0", 48, u::kInk, TextAlign::Left);
    }
    shop->scoreText = InfoPanel(ui, "ScoreUnlockParent", "", shop->ScoreUnlockParent);
    shop->smashText =
        InfoPanel(ui, "SmashUnlockParent", "SMASH PLATFORMS TO UNLOCK", shop->SmashUnlockParent);
    shop->powerupsText =
        InfoPanel(ui, "PowerupsUnlockParent", "USE POWERUPS TO UNLOCK", shop->PowerupsUnlockParent);
    shop->finalText = InfoPanel(ui, "FinalLevelUnlockParent", "REACH THE PINK LANDS TO UNLOCK",
                                shop->FinalLevelUnlockParent);
    {
        auto* bar = u::Group(ui, "ProgressBarParent", false);
        shop->ProgressBarParent = bar;
        u::Panel(bar, "Track", {110, 900, 500, 44}, {0.85f, 0.86f, 0.92f, 1});
        auto* fill = u::Panel(bar, "Fill", {110, 900, 500, 44}, u::kGreen);
        fill->fillMethod = engine::FillMethod::Horizontal;
        shop->ProgressBarFill = fill;
        shop->ProgressBarText = u::Label(bar, "Text", {110, 900, 500, 44}, "", 30, u::kInk);
    }
    auto* buy = u::MakeButton(ui, widgets::kBuyButton, {110, 963, 500, 100}, "", u::kGold,
                              u::Bind(shop, [](shop::ShopManager& s) { s.PuchaseCharacter(); }));
    shop->BuyBttnGO = buy->gameObject();
    // Pressable from the start: with too few coins a press shows the not-enough-coins popup.
    shop->BuyBttnText = u::Label(buy->gameObject(), "Text", {20, 0, 460, 100}, "", 38, u::kInk);
    auto* use = u::MakeButton(ui, widgets::kUseButton, {110, 963, 500, 100}, "", u::kGreen,
                              u::Bind(shop, [](shop::ShopManager& s) { s.UseBuyable(); }));
    shop->UseBttnGO = use->gameObject();
    shop->UseBttnText = u::Label(use->gameObject(), "Text", {20, 0, 460, 100}, "", 38);
    u::Padlock(use);
}

// The panel's own marks: owned or worn, price within reach, where the strip goes, and a cheer.
void PanelLook(SceneObject* root, SceneObject* ui, SceneObject* top, SceneObject* bottom,
               shop::ShopManager* shop, game::GameManager& gm) {
    auto* look = root->AddComponent<ShopLook>();
    look->shop = shop;
    look->gm = &gm;
    // Reads what InfoCard stored. Before that call BuyBttnGO is still empty and there would be no
    // object to ask for a Button.
    look->buy = shop->BuyBttnGO->GetComponent<engine::Button>();
    look->buyText = shop->BuyBttnText.get();
    look->reachable = u::kGold;
    look->outOfReach = {0.80f, 0.76f, 0.62f, 1};
    auto* owned = u::Label(bottom, "OwnedText", {60, 835, 600, 70}, "OWNED", 48, u::kPayout);
    owned->gameObject()->SetActive(false);
    look->ownedText = owned;
    // Dot k stands for item k, and eight matches the limit in ShopLook::Page, which stops at index
    // 7. The first dot is at 254 and the last at 254 + 7 * 28 = 450, ending at 466, so the row is
    // centred in the 720 frame.
    for (int k = 0; k < 8; ++k) {
        auto* dot =
            u::Panel(ui, "PageDot" + std::to_string(k),
                     {254.0f + 28.0f * static_cast<float>(k), 752, 16, 16}, u::kWhite, "circle");
        dot->raycastTarget = false;
        look->dots.push_back(dot);
    }
    // The arrows page the strip, one item a tap.
    auto* left = u::Panel(ui, "SwipeLeft", {30, 470, 70, 70}, u::kWhite, "arrow");
    auto* right = u::Panel(ui, "SwipeRight", {620, 470, 70, 70}, u::kWhite, "right");
    for (auto [arrow, by] : {std::pair{left, -1}, std::pair{right, 1}}) {
        auto* b = arrow->gameObject()->AddComponent<engine::Button>();
        b->rect = arrow->rect;
        // Alpha 0 hides the button's face and leaves only its tap area over the arrow. The arrow
        // image keeps its own alpha, which ShopLook lowers at the ends of the strip.
        b->color = {1, 1, 1, 0};
        // A copy: the web build's compiler cannot capture a structured binding.
        const int step = by;
        b->AddListener(u::Bind(look, [step](ShopLook& l) { l.Page(step); }));
    }
    look->left = left;
    look->right = right;
    look->use = shop->UseBttnGO->GetComponent<engine::Button>();
    look->useText = shop->UseBttnText.get();
    look->usable = u::kGreen;
    look->locked = {0.62f, 0.63f, 0.70f, 1};
    // Between the tabs and the skin's name, clear of both.
    auto* cheer = u::Label(top, "BoughtCheer", {0, 242, 720, 68}, "NEW LOOK!", 52, u::kGold);
    cheer->gameObject()->SetActive(false);
    look->cheer = cheer;
    // All eight start at one spot, and ShopLook::Cheer spreads them in a ring, star k at k eighths
    // of a turn. After 0.4 seconds the radius is 60 + 260 * 0.5 = 190, so star 2 is at y 480 + 190
    // * 0.8 = 632.
    for (int k = 0; k < 8; ++k) {
        auto* star =
            u::Panel(ui, "CheerStar" + std::to_string(k), {330, 480, 60, 60}, u::kGold, "star");
        // The ring passes over the paging arrows, which must still take taps during the cheer.
        star->raycastTarget = false;
        star->gameObject()->SetActive(false);
        look->stars.push_back(star);
    }
}

// The first-death tutorial's hands: one at the pony tab, one at the buy button.
void TutorialHands(SceneObject* top, SceneObject* bottom, game::GameManager& gm) {
    auto* ponyHand = u::Panel(top, "ShopTutorialPonyHand", {330, 232, 70, 70}, u::kWhite, "hand");
    ponyHand->raycastTarget = false;
    ponyHand->gameObject()->AddComponent<Pulse>();
    // Beside the hand, above the skin's name.
    u::Label(ponyHand->gameObject(), "Caption", {84, 20, 260, 44}, "TRY A PONY!", 30, u::kGold,
             TextAlign::Left);
    ponyHand->gameObject()->SetActive(false);
    gm.ShopTutorialPonyHand = ponyHand->gameObject();
    auto* buyHand =
        u::Panel(bottom, widgets::kShopTutorialBuyHand, {560, 1038, 80, 80}, u::kWhite, "hand");
    buyHand->raycastTarget = false;
    buyHand->gameObject()->AddComponent<Pulse>();
    buyHand->gameObject()->SetActive(false);
    gm.ShopTutorialBuyHand = buyHand->gameObject();
}

void NotEnoughCoinsPopup(SceneObject* parent, shop::ShopManager* shop, game::GameManager& gm) {
    auto* poor = u::Popup(parent, widgets::kNotEnoughCoinsPopup, {110, 430, 500, 460});
    shop->NotEnoughCoinsPopup = poor;
    u::Label(poor, "Text", {110, 460, 500, 140}, "NOT ENOUGH\n<size=60>COINS</size>", 44, u::kInk);
    // The handlers run long after this function has returned, so they hold Refs and test them
    // before use instead of keeping the raw pointer.
    Ref<SceneObject> poorRef(poor);
    // Not a dead end: where a coin video may be shown, the popup offers it.
    Ref<game::GameManager> gmRef(&gm);
    auto* video = u::MakeButton(
        poor, widgets::kNotEnoughCoinsVideoButton, {160, 620, 400, 100}, "FREE COINS (VIDEO)",
        u::kGold,
        [poorRef, gmRef] {
            // Closes the popup before asking for the video, so it is already gone whatever comes
            // of the request.
            if (poorRef) poorRef->SetActive(false);
            if (gmRef) gmRef->ShowRewardedAd();
        },
        34);
    auto* offer = poor->AddComponent<CoinVideoOffer>();
    offer->gm = &gm;
    offer->offer = video->gameObject();
    u::MakeButton(poor, widgets::kNotEnoughCoinsOkButton, {210, 750, 300, 90}, "OK", u::kAccent,
                  [poorRef] {
                      if (poorRef) poorRef->SetActive(false);
                  });
}
}  // namespace

void BuildShop(game::GameManager& gm, game::CameraMovement& camera) {
    auto* root = SceneObject::Create("ShopMenu");
    root->SetActive(false);
    gm.ShopMenu = root;
    shop::ShopManager* shop = ShopRoot(root);

    auto* canvasObj = SceneObject::Create("ShopCanvas", root);
    canvasObj->AddComponent<engine::Canvas>()->sortingOrder = 1;
    auto* ui = u::Group(canvasObj, "ShopUI");
    // The title and tabs keep to the window's top edge, the card and its buttons to the bottom
    // edge; the arrows and page dots stay with the model in the middle.
    auto* top = u::Pin(u::Group(ui, "Top"), 0, -1);
    auto* bottom = u::Pin(u::Group(ui, "Bottom"), 0, 1);
    u::Label(top, "Title", {0, 40, 720, 90}, "SHOP", 72);
    shop->curCoinsText = u::CoinPill(top, "CoinsPill", {500, 50, 190, 70});
    u::Pin(shop->curCoinsText->transform()->parent()->gameObject(), 1, -1);
    SectionTabs(top, shop, gm);
    InfoCard(bottom, shop);
    PanelLook(root, ui, top, bottom, shop, gm);
    gm.ShopBackBttn =
        u::MakeButton(bottom, widgets::kShopBackButton, {40, 1106, 200, 80}, "BACK", u::kAccent,
                      u::Bind(&camera, [](game::CameraMovement& c) { c.CloseShop(); }), 40);
    // Its padlock sits on its right end, below the card's edge.
    if (auto* lock = u::Padlock(gm.ShopBackBttn.get())) {
        const engine::Rect back = gm.ShopBackBttn->rect;
        lock->GetComponent<engine::Image>()->rect = {back.x + back.width - 44, back.y + 10, 60, 60};
    }
    TutorialHands(top, bottom, gm);
    NotEnoughCoinsPopup(canvasObj, shop, gm);
}

}  // namespace content
