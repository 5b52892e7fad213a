// With a mouse present (the desktop), the shop's strip still snaps once the button is up. The
// front ends give the mouse's button as finger 0 as well, as this does.
#include "SceneFixture.h"
#include "engine/Input.h"
#include "game/CameraMovement.h"
#include "shop/ShopManager.h"

namespace game_test {
namespace {

class ShopSnapWithMouseTest : public SceneFixture {};

TEST_F(ShopSnapWithMouseTest, StripSnapsWhenTheMouseButtonIsUp) {
    E().input().SetMousePresent(true);
    E().FindObjectOfType<game::CameraMovement>()->OpenShop();
    Frames(5);
    auto& shop = *GM().ShopMenu->GetComponent<shop::ShopManager>();
    shop.CurrentStrip()->transform().SetPosition({-11.0f, 1.5f, 0});
    E().input().SetMousePosition({300, 600});
    E().input().FingerDown(0, {300, 600});
    Frames(30);
    EXPECT_NEAR(shop.CurrentStrip()->transform().position().x, -11.0f, 1e-4);  // held: no snap
    E().input().FingerUp(0, {300, 600});
    Frames(120);
    EXPECT_NEAR(shop.CurrentStrip()->transform().position().x, -10.0f, 0.01);
    EXPECT_EQ(shop.thisBuyable, shop.Item1Buyables[2]);
}

}  // namespace
}  // namespace game_test
