#include "content/ui/HouseAdScreens.h"

#include "content/ui/AdvertGate.h"
#include "content/ui/DeathBeat.h"
#include "content/ui/MoreGamesNotice.h"
#include "content/ui/TileGrid.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidgetNames.h"
#include "engine/Button.h"
#include "engine/RawImage.h"
#include "engine/ScrollView.h"
#include "engine/Template.h"
#include "engine/VideoPlayer.h"
#include "promo/BQAdRenderer.h"
#include "promo/RedMapleMoreGamesManager.h"
#include "promo/RedMapleMoreGamesRenderer.h"
#include "promo/Test.h"

namespace content {

using engine::SceneObject;
namespace u = ui;

namespace {
// One display: a framed picture that is also its own button, with a video player for video adverts.
promo::BQAdRenderer* Display(SceneObject* parent, const std::string& name, engine::Rect r,
                             const std::string& slot, promo::AdvertType type, bool active = true) {
    auto* o = SceneObject::Create(name, parent);
    o->SetActive(false);
    auto* frame = o->AddComponent<engine::Button>();
    frame->rect = r;
    frame->color = {1, 1, 1, 0.9f};
    auto* picture = o->AddComponent<engine::RawImage>();
    picture->rect = r;
    picture->color = {1, 1, 1, 1};
    o->AddComponent<engine::VideoPlayer>();
    auto* d = o->AddComponent<promo::BQAdRenderer>();
    d->slotName = slot;
    d->advertType = type;
    frame->AddListener(u::Bind(d, [](promo::BQAdRenderer& a) { a.Click(); }));
    auto* tag = u::Panel(o, "AdTag", {r.width - 58, 6, 52, 30}, {0.1f, 0.1f, 0.15f, 0.7f});
    tag->raycastTarget = false;
    u::Label(tag->gameObject(), "Text", {0, 0, 52, 30}, "AD", 20);
    o->SetActive(active);
    return d;
}
}  // namespace

void BuildMenuHouseAds(SceneObject* houseAdGroup, SceneObject* canvas) {
    // The game manager shows the group; the picture display waits in it for the feed.
    // A row under the title, above the animal on the top ring; it keeps to the top edge with
    // the title.
    u::Pin(houseAdGroup, 0, -1);
    auto* pictures = SceneObject::Create("MenuAdverts", houseAdGroup);
    pictures->SetActive(false);
    Display(pictures, widgets::kMenuAdvert, {30, 362, 340, 170}, "menu", promo::AdvertType::Small);
    auto* gate = houseAdGroup->AddComponent<AdvertGate>();
    gate->target = pictures;
    gate->needsAdverts = true;
    auto* video = Display(houseAdGroup, widgets::kVideoAdvert, {392, 362, 298, 170}, "video",
                          promo::AdvertType::FullScreen, false);
    // The feed is fetched from the scene's first frame; only the showing waits for the gate.
    auto* starter = SceneObject::Create("HouseAdStarter", canvas)->AddComponent<promo::Test>();
    starter->advert = video->gameObject();
}

void BuildDeathHouseAd(SceneObject* deathScreen) {
    // Over the shade, above the card and its ribbon, at the window's top edge; shown on the same
    // terms as the menu's house adverts, and only once the card has risen (the death beat holds
    // `holder` hidden until then), so it never comes before the card.
    auto* holder = u::Pin(SceneObject::Create("GameOverHouseAdHolder", deathScreen), 0, -1);
    if (auto* parent = deathScreen->transform().parent())
        if (auto* beat = parent->gameObject()->GetComponent<DeathBeat>()) {
            beat->houseAd = holder;
            holder->SetActive(false);
        }
    auto* group = SceneObject::Create("GameOverHouseAd", holder);
    group->SetActive(false);
    Display(group, "GameOverAdvert", {180, 24, 360, 150}, "gameover",
            promo::AdvertType::FullScreen);
    auto* gate = deathScreen->AddComponent<AdvertGate>();
    gate->target = group;
    gate->needsAdverts = true;
}

void BuildMoreGames(SceneObject* canvas, SceneObject* menu) {
    auto* panel = u::Popup(canvas, "MoreGamesPanel", {60, 120, 600, 1040});
    u::Label(panel, "Title", {60, 150, 600, 80}, "MORE GAMES", 56, u::kInk);
    auto* scrollObj = SceneObject::Create("Scroll", panel);
    auto* scroll = scrollObj->AddComponent<engine::ScrollView>();
    scroll->rect = {80, 250, 560, 790};
    scroll->contentSize = {560, 790};
    auto* tiles = SceneObject::Create("Tiles", scrollObj);
    tiles->AddComponent<TileGrid>();
    auto* notice = panel->AddComponent<MoreGamesNotice>();
    notice->tiles = tiles;
    // As wide as the tile grid, so the second line keeps to one line.
    notice->text = u::Label(panel, "MoreGamesNotice", {80, 500, 560, 240}, "", 40, u::kInk);

    auto* managerObj = SceneObject::Create("MoreGamesManager", canvas);
    auto* m = managerObj->AddComponent<promo::RedMapleMoreGamesManager>();
    m->Panel = panel;
    m->adParent = tiles;
    m->scroll = scroll;
    m->houseAdPrefab = engine::Template("MoreGamesTile", [](engine::Transform* parent) {
        auto* tile = SceneObject::Create("MoreGamesTile", parent);
        auto* b = tile->AddComponent<engine::Button>();
        b->rect = {0, 0, 250, 250};
        b->color = {0.85f, 0.87f, 0.95f, 1};
        // The first child stands out on the first tile.
        auto* badge = u::Panel(tile, "New", {160, -26, 90, 36}, u::kAccent);
        badge->raycastTarget = false;
        u::Label(badge->gameObject(), "Text", {0, 0, 90, 36}, "NEW", 24);
        badge->gameObject()->SetActive(false);
        auto* pic = SceneObject::Create("Picture", tile);
        auto* raw = pic->AddComponent<engine::RawImage>();
        raw->rect = {10, 10, 230, 230};
        raw->raycastTarget = false;
        pic->AddComponent<promo::RedMapleMoreGamesRenderer>();
        return tile;
    });
    m->Back = u::MakeButton(panel, widgets::kMoreGamesBackButton, {210, 1060, 300, 80}, "BACK",
                            u::kAccent, nullptr, 36);
    // The designer's binding: back closes the panel.
    engine::Ref<SceneObject> panelRef(panel);
    m->Back->AddListener([panelRef] {
        if (panelRef) panelRef->SetActive(false);
    });
    u::MakeButton(u::Pin(u::Group(menu, "MoreGamesBar"), -1, -1), widgets::kMoreGamesButton,
                  {30, 40, 250, 70}, "MORE GAMES", {0.45f, 0.5f, 0.85f, 1},
                  u::Bind(m, [](promo::RedMapleMoreGamesManager& g) { g.Show(); }), 26);
}

}  // namespace content
