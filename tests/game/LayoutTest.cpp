// The screens' layout over window shapes from narrow phones to a wide desktop window: nothing the
// player taps or reads, and not the animal, lies under an advert (the banner strip, a house-advert
// display), nothing leaves the window, and the bars keep to the window's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "content/ui/AdvertGate.h"
#include "content/ui/DeathBeat.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidgetNames.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/MeshRenderer.h"
#include "engine/RawImage.h"
#include "engine/Text.h"
#include "engine/UISystem.h"
#include "game/CameraMovement.h"
#include "promo/BQAdRenderer.h"
#include "promo/BQConsentForm.h"
#include "services/RedMaple.h"
#include "shop/ShopCharacterAssignment.h"
#include "shop/ShopManager.h"

namespace game_test {
namespace {

struct WindowShape {
    int width, height;
};

void PrintTo(const WindowShape& s, std::ostream* os) { *os << s.width << "x" << s.height; }

std::string Describe(const engine::Rect& r) {
    return "{" + std::to_string(static_cast<int>(r.x)) + "," +
           std::to_string(static_cast<int>(r.y)) + "," + std::to_string(static_cast<int>(r.width)) +
           "," + std::to_string(static_cast<int>(r.height)) + "}";
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    // Edges that touch do not overlap.
    const float e = 0.5f;
    return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height &&
           b.y + e < a.y + a.height;
}

template <typename T>
std::vector<T*> All(const engine::Engine& e) {
    std::vector<T*> out;
    for (auto& o : e.objects())
        if (!o->destroyPending())
            if (auto* c = o->GetComponent<T>()) out.push_back(c);
    return out;
}

class LayoutTest : public SceneFixture, public ::testing::WithParamInterface<WindowShape> {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        E().input().SetScreenSize(GetParam().width, GetParam().height);
        // Outside the consent area and online: the banner and every house advert may show.
        promo::BQConsentForm::downloadedEEALocation = true;
        promo::BQConsentForm::isInEEAOrUnknown = false;
        services::RedMaple::RedMapleAdInstance()->CreateAds();
        RunSeconds(3.0);  // the banner comes 2.5 s after the manager starts
        ShowEveryHouseAdvert();
        Frame();
    }
    void TearDown() override {
        promo::BQConsentForm::downloadedEEALocation = false;
        promo::BQConsentForm::isInEEAOrUnknown = true;
        SceneFixture::TearDown();
    }

    // The displays show as soon as the feed has an advert; which one does not matter here.
    void ShowEveryHouseAdvert() {
        for (auto* gate : All<content::AdvertGate>(E())) gate->needsAdverts = false;
        if (auto* video = E().FindObject("VideoAdvert")) video->SetActive(true);
    }

    engine::Vec2 Margins() const { return engine::UISystem::MarginsFor(W(), H()); }
    int W() const { return GetParam().width; }
    int H() const { return GetParam().height; }
    // The whole window in canvas units.
    engine::Rect Window() const {
        auto m = Margins();
        return {-m.x, -m.y, 720 + 2 * m.x, 1280 + 2 * m.y};
    }
    engine::Rect ToCanvas(engine::Rect screen) {
        auto a = E().ui().ScreenToCanvas({screen.x, screen.y});
        auto b = E().ui().ScreenToCanvas({screen.x + screen.width, screen.y + screen.height});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }

    struct Piece {
        std::string name;
        engine::Rect rect;
    };
    // What shows an advert: the banner strip and every house-advert display on screen.
    std::vector<Piece> Adverts() {
        std::vector<Piece> out;
        engine::Rect banner;
        if (Mediation().GetBannerDimensions(banner)) out.push_back({"banner", ToCanvas(banner)});
        for (auto* d : All<promo::BQAdRenderer>(E()))
            if (d->gameObject()->activeInHierarchy())
                if (auto* pic = d->GetComponent<engine::RawImage>())
                    out.push_back({d->gameObject()->name(), pic->CanvasRect()});
        return out;
    }
    static bool InsideAdvert(const engine::Widget* w) {
        for (const engine::Transform* t = w->transform(); t; t = t->parent()) {
            const auto* o = t->gameObject();
            if (o->GetComponent<promo::BQAdRenderer>() || o->name() == "MediationBanner" ||
                o->name() == "MediationAdvert")
                return true;
        }
        return false;
    }
    // What the player taps or reads on screen: buttons, texts and the tutorial's pointing hands,
    // and the animal itself.
    std::vector<Piece> Clear() {
        std::vector<Piece> out;
        std::vector<engine::Widget*> widgets;
        for (engine::Canvas* c : E().ui().Canvases()) {
            if (c->worldSpace) continue;
            widgets.clear();
            E().ui().CollectWidgets(c, widgets);
            for (engine::Widget* w : widgets) {
                if (InsideAdvert(w)) continue;
                bool counts = dynamic_cast<engine::Button*>(w) != nullptr;
                if (auto* t = dynamic_cast<engine::Text*>(w)) counts = !t->text.empty();
                if (auto* img = dynamic_cast<engine::Image*>(w))
                    counts = counts || (img->sprite && img->sprite->shape == "hand");
                if (counts) out.push_back({w->gameObject()->name(), w->CanvasRect()});
            }
        }
        if (GM().currentState != game::GameState::Shopping) out.push_back({"animal", Animal()});
        return out;
    }
    // The animal's models as the camera shows them, in canvas units.
    engine::Rect Animal() {
        auto* cam = engine::Camera::main();
        float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        std::vector<engine::Transform*> stack{Player().transform()};
        while (!stack.empty()) {
            engine::Transform* t = stack.back();
            stack.pop_back();
            if (!t->gameObject()->activeInHierarchy()) continue;
            for (engine::Transform* ch : t->children()) stack.push_back(ch);
            auto* mr = t->gameObject()->GetComponent<engine::MeshRenderer>();
            if (!mr || !mr->mesh) continue;
            for (const engine::Vec3& v : mr->mesh->positions) {
                engine::Vec3 s = cam->WorldToScreenPoint(t->TransformPoint(v), W(), H());
                x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
                y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
            }
        }
        EXPECT_LT(x0, x1) << "the animal is not drawn";
        return ToCanvas({x0, y0, x1 - x0, y1 - y0});
    }

    void ExpectNothingUnderAnAdvert(const std::string& screen) {
        SCOPED_TRACE(screen + " at " + std::to_string(W()) + "x" + std::to_string(H()));
        auto adverts = Adverts();
        ASSERT_FALSE(adverts.empty());
        const engine::Rect window = Window();
        for (const Piece& p : Clear()) {
            for (const Piece& a : adverts)
                EXPECT_FALSE(Overlap(p.rect, a.rect))
                    << p.name << " " << Describe(p.rect) << " lies under " << a.name << " "
                    << Describe(a.rect);
            if (p.name == "animal") continue;
            EXPECT_TRUE(p.rect.x >= window.x - 0.5f && p.rect.y >= window.y - 0.5f &&
                        p.rect.x + p.rect.width <= window.x + window.width + 0.5f &&
                        p.rect.y + p.rect.height <= window.y + window.height + 0.5f)
                << p.name << " " << Describe(p.rect) << " leaves the window " << Describe(window);
        }
    }
    engine::Rect RectOf(const std::string& name) {
        auto* o = E().FindObject(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        return o->GetComponent<engine::Widget>()->CanvasRect();
    }
};

TEST_P(LayoutTest, TheMenuOnAFirstStartKeepsTheAnimalTitleAndButtonsClearOfTheAdverts) {
    ASSERT_TRUE(E().FindObject("MenuAdvert")->activeInHierarchy());
    ExpectNothingUnderAnAdvert("menu");
}

// MORE GAMES in the top corner keeps a gap above the title, whatever the window's shape.
TEST_P(LayoutTest, TheMoreGamesButtonKeepsClearOfTheTitle) {
    const engine::Rect button = RectOf("MoreGamesButton");
    const engine::Rect title = RectOf("Title");
    if (button.x + button.width <= title.x || title.x + title.width <= button.x) return;
    EXPECT_GE(title.y - (button.y + button.height), 20.0f)
        << "MORE GAMES " << Describe(button) << ", the title " << Describe(title);
}

// The consent form's explanation reads at 12 pixels or more, however far it shrinks to fit.
TEST_P(LayoutTest, TheConsentExplanationIsAtLeastTwelvePixels) {
    auto* form = E().FindObjectOfType<promo::BQConsentForm>();
    ASSERT_NE(form, nullptr);
    auto* note = form->Panel->Find("Note")->GetComponent<engine::Text>();
    const float scale = engine::UISystem::MapFor(W(), H()).scale;
    EXPECT_GE(static_cast<float>(std::min(note->fontSize, note->minFontSize)) * scale, 12.0f);
}

TEST_P(LayoutTest, TheFirstDeathTutorialHandAndCaptionStayInView) {
    GM().shopTutorial = true;
    GM().TimesPlayed = 1;
    Frames(2);
    ASSERT_TRUE(E().FindObject("ShopTutorialHand")->activeInHierarchy());
    ExpectNothingUnderAnAdvert("first-death menu");
}

TEST_P(LayoutTest, TheShopsButtonsAndCuesStayClearOfTheBanner) {
    E().FindObjectOfType<game::CameraMovement>()->OpenShop();
    RunSeconds(1.0);
    ExpectNothingUnderAnAdvert("shop");
}

TEST_P(LayoutTest, TheDeathCardsRibbonAndButtonsStayClearOfItsHouseAdvert) {
    GM().PlayGame();
    Player().doubleCoinsPowerup = true;  // its badge shows in the run's top corner
    Frame();
    ASSERT_TRUE(E().FindObject("DoubleCoinsText")->activeInHierarchy());
    GM().Score = 7;  // a new best: the ribbon shows
    GM().OnPlayerDeath();
    ShowEveryHouseAdvert();
    // The advert comes with the card, never before it: while the card rises it stays hidden.
    engine::Image* card = E().FindObjectOfType<content::DeathBeat>()->card.get();
    bool shown = false;
    for (int i = 0; i < 90; ++i) {
        Frame();
        const bool advert = E().FindObject("GameOverAdvert")->activeInHierarchy();
        if (advert && !shown) {
            EXPECT_NEAR(card->rect.y, 230.0f, 0.5f) << "frame " << i;
        }
        shown = shown || advert;
    }
    ASSERT_TRUE(E().FindObject("NewBest")->activeInHierarchy());
    ASSERT_TRUE(E().FindObject("GameOverAdvert")->activeInHierarchy());
    ExpectNothingUnderAnAdvert("death card");
    // The run's double-coins badge, a picture the check above leaves out, is not under it either.
    if (E().FindObject("DoubleCoinsText")->activeInHierarchy()) {
        EXPECT_FALSE(Overlap(RectOf("DoubleCoinsText"), RectOf("GameOverAdvert")))
            << Describe(RectOf("DoubleCoinsText")) << " under "
            << Describe(RectOf("GameOverAdvert"));
    }
}

// The shop's captions ("TRY A PONY!" by its hand, the "NEW LOOK!" cheer after a purchase) leave
// the name over the model in the centre readable.
TEST_P(LayoutTest, TheShopsCaptionsStayClearOfTheSkinsName) {
    GM().shopTutorial = true;
    GM().TimesPlayed = 1;
    Frames(2);
    E().FindObjectOfType<game::CameraMovement>()->OpenShop();
    RunSeconds(1.0);
    auto& shop = *GM().ShopMenu->GetComponent<shop::ShopManager>();
    shop.CurrentStrip()->transform().SetPosition({-5, shop::ShopManager::kStripHeight, 0});
    Frames(2);
    ASSERT_FALSE(shop.thisBuyable->isUnlocked);
    GM().Coins = shop.thisBuyable->cost;
    shop.PuchaseCharacter();
    Frames(15);
    // The centred model's name, a label in the world above it, as the camera shows it.
    engine::Text* name = nullptr;
    for (auto* a : All<shop::ShopCharacterAssignment>(E()))
        if (a->thisBuyable == shop.thisBuyable && a->gameObject()->activeInHierarchy())
            name = a->nameText.get();
    ASSERT_NE(name, nullptr);
    auto* cam = engine::Camera::main();
    engine::Vec3 at = cam->WorldToScreenPoint(name->transform()->position(), W(), H());
    const float ppu = static_cast<float>(H()) /
                      (2.0f * at.z * std::tan(cam->fieldOfView * 0.5f * engine::kDeg2Rad)) / 100;
    const engine::Rect label = ToCanvas({at.x + name->rect.x * ppu, at.y + name->rect.y * ppu,
                                         name->rect.width * ppu, name->rect.height * ppu});
    for (const char* caption : {"BoughtCheer", "ShopTutorialPonyHand"}) {
        auto* o = E().FindObject(caption);
        ASSERT_TRUE(o->activeInHierarchy()) << caption;
        std::vector<engine::Widget*> parts{o->GetComponent<engine::Widget>()};
        for (engine::Transform* ch : o->transform().children())
            if (auto* w = ch->gameObject()->GetComponent<engine::Widget>()) parts.push_back(w);
        for (engine::Widget* w : parts)
            EXPECT_FALSE(Overlap(w->CanvasRect(), label))
                << w->gameObject()->name() << " " << Describe(w->CanvasRect()) << " covers "
                << name->text << " " << Describe(label);
    }
}

// A one-line label's letters as drawn: centred in its box, each capital at most 0.62 of the font
// size wide (the bold face's widest, W and M, are narrower).
engine::Rect LettersOf(const engine::Text& t, const engine::Rect& box) {
    const float width = std::min(
        box.width, 0.62f * static_cast<float>(t.fontSize) * static_cast<float>(t.text.size()));
    const float height = std::min(box.height, static_cast<float>(t.fontSize));
    return {box.x + (box.width - width) / 2, box.y + (box.height - height) / 2, width, height};
}

// The shop's item card, with the shadow it stands on, ends above BACK; the padlock of its USE
// button lies inside the card, and BACK's own padlock off the card's edge.
TEST_P(LayoutTest, TheShopsCardKeepsClearOfBackAndHoldsItsPadlock) {
    E().FindObjectOfType<game::CameraMovement>()->OpenShop();
    RunSeconds(1.0);
    const engine::Rect card = RectOf("InfoCard");
    const engine::WidgetStyle style = content::ui::Style();
    engine::Rect shadowed = card;
    shadowed.height += style.cardShadowDrop + style.cardShadowSoftness / 2;
    const engine::Rect back = RectOf(content::widgets::kShopBackButton);
    EXPECT_FALSE(Overlap(shadowed, back))
        << "the card " << Describe(shadowed) << " covers BACK " << Describe(back);
    for (const char* button : {content::widgets::kUseButton, content::widgets::kShopBackButton}) {
        auto* o = E().FindObject(button);
        ASSERT_NE(o, nullptr) << button;
        o->SetActive(true);
        o->GetComponent<engine::Button>()->interactable = false;
    }
    Frames(2);
    const engine::Rect badge = RectOf(std::string(content::widgets::kUseButton) + "Padlock");
    EXPECT_TRUE(badge.x >= card.x && badge.y >= card.y &&
                badge.x + badge.width <= card.x + card.width &&
                badge.y + badge.height <= card.y + card.height)
        << "the padlock " << Describe(badge) << " leaves the card " << Describe(card);
    const engine::Rect backBadge =
        RectOf(std::string(content::widgets::kShopBackButton) + "Padlock");
    EXPECT_FALSE(Overlap(backBadge, shadowed))
        << "BACK's padlock " << Describe(backBadge) << " sits on the card " << Describe(shadowed);
}

// The first-death tutorial's hand points at SHOP without covering its letters.
TEST_P(LayoutTest, TheMenusTutorialHandLeavesTheShopLabelReadable) {
    GM().shopTutorial = true;
    GM().TimesPlayed = 1;
    Frames(2);
    ASSERT_TRUE(E().FindObject(content::widgets::kShopTutorialHand)->activeInHierarchy());
    const engine::Rect hand = RectOf(content::widgets::kShopTutorialHand);
    auto* label =
        E().FindObject(content::widgets::kShopButton)->Find("Text")->GetComponent<engine::Text>();
    const engine::Rect letters = LettersOf(*label, label->CanvasRect());
    EXPECT_FALSE(Overlap(hand, letters))
        << "the hand " << Describe(hand) << " covers " << label->text << " " << Describe(letters);
}

// The centre text of a power-up just taken shows whole in the window and off the animal.
TEST_P(LayoutTest, ThePowerupTextKeepsClearOfTheAnimal) {
    GM().PlayGame();
    RunSeconds(1.0);
    Player().ShowPowerupText("RAINBOW SHIELD");
    Frames(2);
    auto* text = E().FindObject("PowerupCollectText")->GetComponent<engine::Text>();
    ASSERT_TRUE(text->gameObject()->activeInHierarchy());
    const engine::Rect letters = LettersOf(*text, text->CanvasRect());
    const engine::Rect animal = Animal(), window = Window();
    EXPECT_FALSE(Overlap(letters, animal))
        << text->text << " " << Describe(letters) << " runs across the animal " << Describe(animal);
    EXPECT_TRUE(letters.x >= window.x && letters.y >= window.y &&
                letters.x + letters.width <= window.x + window.width &&
                letters.y + letters.height <= window.y + window.height)
        << text->text << " " << Describe(letters) << " leaves the window " << Describe(window);
}

// The banner sits on the window's bottom edge and spans it; the heads-up display and the menu's
// top bar keep to the top edge.
TEST_P(LayoutTest, BarsKeepToTheWindowsEdges) {
    engine::Rect banner;
    ASSERT_TRUE(Mediation().GetBannerDimensions(banner));
    EXPECT_NEAR(banner.y + banner.height, static_cast<float>(H()), 1.0f);
    EXPECT_NEAR(banner.x, 0.0f, 1.0f);
    EXPECT_NEAR(banner.width, static_cast<float>(W()), 1.0f);
    const engine::Rect window = Window();
    const float top = window.y, left = window.x, right = window.x + window.width;
    // The top bar's two ends sit in the window's top corners.
    EXPECT_NEAR(RectOf("MoreGamesButton").y - top, 40.0f, 1.0f);
    EXPECT_NEAR(RectOf("MoreGamesButton").x - left, 30.0f, 1.0f);
    const engine::Rect coins = RectOf("CoinsPill");
    EXPECT_NEAR(coins.y - top, 40.0f, 1.0f);
    EXPECT_NEAR(right - (coins.x + coins.width), 30.0f, 1.0f);
    GM().PlayGame();
    Frames(2);
    const engine::Rect runCoins = RectOf("GameplayCoinsPill");
    EXPECT_NEAR(runCoins.y - top, 40.0f, 1.0f);
    EXPECT_NEAR(right - (runCoins.x + runCoins.width), 30.0f, 1.0f);
    EXPECT_NEAR(RectOf("ScoreText").y - top, 90.0f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutTest,
                         ::testing::Values(WindowShape{540, 960}, WindowShape{390, 844},
                                           WindowShape{300, 700}, WindowShape{720, 1280},
                                           WindowShape{1280, 800}),
                         [](const auto& shape) {
                             return std::to_string(shape.param.width) + "x" +
                                    std::to_string(shape.param.height);
                         });

}  // namespace
}  // namespace game_test
