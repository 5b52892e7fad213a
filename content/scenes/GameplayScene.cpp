/*
 * Assembles the gameplay scene in code and hands its builder to the scene loader under the scene's
 * name. The small helpers each make one group of objects and return the component that later steps
 * need. BuildGameplayScene then links them: the character goes into the tower, both go into the
 * game manager, and the manager goes into the screens and the shop. The order of these steps
 * matters, because each one uses pointers made by those before it.
 */
#include "content/scenes/GameplayScene.h"

#include <utility>

#include "content/Catalogue.h"
#include "content/Tuning.h"
#include "content/models/Models.h"
#include "content/models/Palette.h"
#include "content/models/PlayerBuilder.h"
#include "content/models/RingTemplate.h"
#include "content/scenes/FollowTarget.h"
#include "content/sounds/SoundFactory.h"
#include "content/ui/GameplayUI.h"
#include "content/ui/ShopBuilder.h"
#include "content/ui/TutorialGuide.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/MeshRenderer.h"
#include "engine/PhysicsWorld.h"
#include "engine/SceneLoader.h"
#include "game/AdvertTimeManager.h"
#include "game/CameraMovement.h"
#include "game/GameManager.h"
#include "game/HelixController.h"
#include "player/CharacterMovement.h"
#include "services/ShowNotification.h"
#include "services/VideoRewardHelper.h"

namespace content {

using engine::SceneObject;

namespace {
// The camera starts at the menu offset, the same value its movement component receives, so the
// first picture already has the menu's framing.
game::CameraMovement* BuildCamera(const Tuning& t) {
    auto* camObj = SceneObject::Create("Main Camera");
    camObj->transform().SetPosition(t.menuOffset);
    camObj->transform().SetRotation(engine::Quat::Euler(t.cameraPitch, 0, 0));
    auto* cam = camObj->AddComponent<engine::Camera>();
    // The first band's background, matching the look that fresh rings are built with.
    cam->backgroundColor = t.bands.front().background;
    cam->fieldOfView = t.fieldOfView;
    auto* camMove = camObj->AddComponent<game::CameraMovement>();
    camMove->gameplay_offset = t.gameplayOffset;
    camMove->menu_offset = t.menuOffset;
    camMove->smoothness = t.smoothness;
    return camMove;
}

// The sound effects' source and the music's.
std::pair<engine::AudioSource*, engine::AudioSource*> BuildSound() {
    auto* sfxObj = SceneObject::Create("SFX");
    auto* mainAS = sfxObj->AddComponent<engine::AudioSource>();
    auto* musicObj = SceneObject::Create("Music");
    auto* musicAS = musicObj->AddComponent<engine::AudioSource>();
    musicAS->clip = SoundFactory::Get("music");
    musicAS->loop = true;
    musicAS->isMusic = true;
    musicAS->volume = 0.45f;
    musicAS->playOnAwake = true;
    // Both halves have the same type, so a swapped order would still compile; the caller unpacks
    // effects first, music second.
    return {mainAS, musicAS};
}

// The tower: its pivot and rings, the pole and the world-space canvas that follow the character.
game::HelixController* BuildTower(SceneObject* world, player::CharacterMovement* character,
                                  const Palette& pal) {
    auto* helixObj = SceneObject::Create("Helix", world);
    auto* helix = helixObj->AddComponent<game::HelixController>();
    auto* ringParent = SceneObject::Create("PlatformParent", world);
    helix->PlatformParent = ringParent;
    helix->PlatformPrefab = MakeRingTemplate();
    helix->Player = character->gameObject();
    // The helix and the character share this one parent, so both work on the same set of rings.
    character->PlatformParent = ringParent;

    // The pole keeps level with the character, so the tower never seems to end.
    auto* pole = SceneObject::Create("Pole", world);
    auto* poleRend = pole->AddComponent<engine::MeshRenderer>();
    poleRend->mesh = Models::Pole();
    poleRend->materials = {pal.pole};
    auto* poleFollow = pole->AddComponent<FollowTarget>();
    poleFollow->target = character->gameObject();
    // The pole follows in height only, the component's default, and keeps its own x and z. With
    // the character at height -20 the pole is set to -26.
    poleFollow->offset = {0, -6, 0};

    auto* worldCanvas = SceneObject::Create("WorldCanvas", world);
    worldCanvas->AddComponent<engine::Canvas>()->worldSpace = true;
    auto* canvasFollow = worldCanvas->AddComponent<FollowTarget>();
    canvasFollow->target = character->gameObject();
    // The canvas copies the whole position, so it also stays with the character sideways.
    canvasFollow->heightOnly = false;
    character->worldCanvas = worldCanvas;
    return helix;
}
}  // namespace

void BuildGameplayScene() {
    const Tuning& t = Tuning::Get();
    const Palette& pal = Palette::Get();
    // The tuning value is used as the y component unchanged, so it must be negative to pull the
    // character down.
    engine::Engine::Get().physics().gravity = {0, t.gravity, 0};

    auto* camMove = BuildCamera(t);

    // The rewarded-video dispatcher and the return reminders live with the scene.
    SceneObject::Create("VideoRewardHelper")->AddComponent<services::VideoRewardHelper>();
    SceneObject::Create("ShowNotification")->AddComponent<services::ShowNotification>();

    auto* timerObj = SceneObject::Create("AdvertTimeManager");
    timerObj->AddComponent<game::AdvertTimeManager>()->AdvertTimer = t.advertTimer;

    auto [mainAS, musicAS] = BuildSound();

    // The world: hidden as a whole while the shop is open.
    auto* world = SceneObject::Create("GameParent");
    auto* character = BuildPlayer();
    // Placed under the world object so that the character is hidden and shown together with the
    // tower.
    character->gameObject()->transform().SetParent(&world->transform());

    auto* helix = BuildTower(world, character, pal);

    // The manager comes after the character, tower and sound because it stores pointers to them,
    // and before the screens, which write their own widgets into its fields.
    auto* gmObj = SceneObject::Create("GameManager");
    auto* gm = gmObj->AddComponent<game::GameManager>();
    gm->player = character;
    gm->helix = helix;
    gm->mainAS = mainAS;
    gm->musicAS = musicAS;
    gm->GameParent = world;
    // One record per catalogue item, in the stored order.
    for (auto& item : Catalogue::Get().items) gm->Buyables.push_back({item, item->isUnlocked});

    // The manager and the camera are passed by reference and the screens' buttons are bound to
    // them, so they have to exist by now.
    BuildGameplayUI(*gm, *character, *helix, *camMove, t, *world);
    BuildShop(*gm, *camMove);

    // The guide comes last because it reads objects through the manager and the helix. ShopMenu
    // and ShopTutorialBuyHand must be set by this point, as they are used without a check.
    // Tutorial may be empty, and the list of drag hints then stays empty.
    auto* guide = SceneObject::Create("TutorialGuide")->AddComponent<TutorialGuide>();
    guide->gm = gm;
    guide->shop = gm->ShopMenu->GetComponent<shop::ShopManager>();
    if (helix->Tutorial)
        for (engine::Transform* part : helix->Tutorial->transform().children())
            guide->dragHint.push_back(part->gameObject());
    guide->buyHand = gm->ShopTutorialBuyHand->GetComponent<engine::Image>();
}

void RegisterGameplayScene() {
    // The builder is passed as a function and not called here, so registering the scene creates
    // none of its objects itself.
    engine::Engine::Get().scenes().Register(kGameplayScene, BuildGameplayScene);
}

}  // namespace content
