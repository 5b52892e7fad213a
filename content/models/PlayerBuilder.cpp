/*
 * Assembles the player object and fills in the CharacterMovement component that will drive it. The
 * root carries the physics, collider and trail; below it hang three animals, each with its own
 * animator and two models, one for the menu and one for play. Skins and unlockable items come from
 * the Catalogue, numbers from Tuning, and effects and clips from their factories. The skin lists
 * must be filled before the animals are built, because each animal starts in the first skin of its
 * list.
 */
#include "content/models/PlayerBuilder.h"

#include "content/Catalogue.h"
#include "content/Tuning.h"
#include "content/models/Effects.h"
#include "content/models/Models.h"
#include "content/models/Palette.h"
#include "content/sounds/SoundFactory.h"
#include "engine/Animator.h"
#include "engine/MeshRenderer.h"
#include "engine/RigidBody.h"
#include "engine/SphereCollider.h"
#include "engine/TrailRenderer.h"
#include "player/CharacterMovement.h"

namespace content {

namespace {
using engine::SceneObject;

// Carries the pointers made for one animal back to BuildPlayer, which copies them into the
// matching fields of CharacterMovement. It owns nothing.
struct AnimalParts {
    SceneObject* parent;
    engine::Animator* anim;
    SceneObject* menu;
    SceneObject* inGame;
    engine::SkinnedMeshRenderer* menuRend;
    engine::SkinnedMeshRenderer* inGameRend;
};

// Makes a parent with the animator and, under it, two models that share one mesh and skin.
// Switching the parent hides the whole animal, while switching a child chooses between the menu
// and in-game look.
AnimalParts BuildAnimal(SceneObject* player, const char* name, const engine::MeshPtr& mesh,
                        const engine::MaterialPtr& skin) {
    const Palette& pal = Palette::Get();
    AnimalParts a{};
    a.parent = SceneObject::Create(std::string(name) + "_Parent", player);
    a.anim = a.parent->AddComponent<engine::Animator>();
    a.anim->triggers = {"Jump"};
    a.anim->states = {"Idle", "Jump"};
    // The material order must follow the mesh's submeshes: the skin for 0, the shared details
    // colour for 1.
    auto model = [&](const char* suffix, float scale, float yaw) {
        auto* o = SceneObject::Create(std::string(name) + suffix, a.parent);
        o->transform().SetLocalScale({scale, scale, scale});
        o->transform().SetLocalEulerAngles({0, yaw, 0});
        auto* r = o->AddComponent<engine::SkinnedMeshRenderer>();
        r->mesh = mesh;
        r->materials = {skin, pal.details};
        return std::make_pair(o, r);
    };
    // The menu model is a quarter larger and turned by 20 degrees; the in-game one keeps its
    // natural size and heading.
    auto [menu, menuRend] = model("_MenuMesh", 1.25f, 20.0f);
    auto [inGame, inGameRend] = model("_InGameMesh", 1.0f, 0.0f);
    a.menu = menu;
    a.menuRend = menuRend;
    a.inGame = inGame;
    a.inGameRend = inGameRend;
    // Only the menu model starts visible, otherwise the two would overlap at the same spot.
    inGame->SetActive(false);
    return a;
}
}  // namespace

player::CharacterMovement* BuildPlayer() {
    const Tuning& t = Tuning::Get();
    const Palette& pal = Palette::Get();
    auto* p = SceneObject::Create("Player");
    // The character stands on the -Z side of the pole, at the same radius the ring template uses
    // for pick-ups, so a ring turning beneath can bring them to it.
    p->transform().SetPosition({0, t.startHeight, -t.characterRingRadius});
    auto* body = p->AddComponent<engine::RigidBody>();
    // With X and Z frozen the body can move only up and down, so a bounce cannot push it off its
    // place on the ring.
    body->freezePositionX = true;
    body->freezePositionZ = true;
    body->SetKinematic(true);
    p->AddComponent<engine::SphereCollider>()->radius = t.characterRadius;
    auto* trail = p->AddComponent<engine::TrailRenderer>();
    // The first band's trail matches the first band's materials on a fresh ring. Taking the front
    // requires at least one band in Tuning.
    trail->colorGradient = t.bands.front().trail;
    trail->startWidth = 0.35f;
    trail->time = 0.25f;

    auto* cm = p->AddComponent<player::CharacterMovement>();
    cm->ImpulseForce = t.impulseForce;
    cm->CoinPlatformDuration = t.coinPlatformDuration;
    cm->trail = trail;
    const Catalogue& catalogue = Catalogue::Get();
    // Copies each item's material in catalogue order, so skin i in a list belongs to item i of
    // that animal.
    auto skins = [](const std::vector<shop::BuyablePtr>& items) {
        std::vector<engine::MaterialPtr> out;
        for (auto& b : items) out.push_back(b->thisMaterial);
        return out;
    };
    cm->DogSkins = skins(catalogue.dog);
    cm->PonySkins = skins(catalogue.pony);
    cm->CatSkins = skins(catalogue.cat);
    cm->RainbowMat = pal.rainbow;
    cm->ScoreUnlockables = catalogue.scoreItems;
    cm->TimesPlayedUnlockables = catalogue.playedItems;
    cm->PlatformSmashedUnlockable = catalogue.smashedItem;
    cm->PowerupsUsedUnlockable = catalogue.powerupsItem;
    cm->FinalWorldUnlockable = catalogue.finalWorldItem;

    // Index 0 is read without a check, so each animal needs at least one item in the catalogue.
    auto dog = BuildAnimal(p, "Dog", Models::Dog(), cm->DogSkins[0]);
    auto pony = BuildAnimal(p, "Pony", Models::Pony(), cm->PonySkins[0]);
    auto cat = BuildAnimal(p, "Cat", Models::Cat(), cm->CatSkins[0]);
    // A fresh install shows the dog until the player picks another animal.
    cm->curAnimal = player::CharacterMovement::Animal::Dog;
    // All three parents start active. The two switched off here must be the ones that curAnimal
    // does not name, or the visible animal and the recorded choice would disagree.
    pony.parent->SetActive(false);
    cat.parent->SetActive(false);
    // The renderers stored here are the ones already wearing the first skin, so a later skin
    // change has to reach both the menu and the in-game renderer of an animal.
    cm->Dog_Parent = dog.parent;
    cm->Dog_CharacterAnim = dog.anim;
    cm->Dog_MenuMesh = dog.menu;
    cm->Dog_InGameMesh = dog.inGame;
    cm->DogIdleRend = dog.menuRend;
    cm->DogInGameRend = dog.inGameRend;
    cm->Pony_Parent = pony.parent;
    cm->Pony_CharacterAnim = pony.anim;
    cm->Pony_MenuMesh = pony.menu;
    cm->Pony_InGameMesh = pony.inGame;
    cm->PonyIdleRend = pony.menuRend;
    cm->PonyInGameRend = pony.inGameRend;
    cm->Cat_Parent = cat.parent;
    cm->Cat_CharacterAnim = cat.anim;
    cm->Cat_MenuMesh = cat.menu;
    cm->Cat_InGameMesh = cat.inGame;
    cm->CatIdleRend = cat.menuRend;
    cm->CatInGameRend = cat.inGameRend;

    cm->CharacterChangeParticle = Effects::ChangePuff();
    cm->DestroyPlatform = Effects::Smash();
    cm->DustParticle = Effects::Dust();
    cm->CoinEffect = Effects::CoinBurst();
    cm->PopupTextPrefab = Effects::PopupText();

    // The last clip of each list is never drawn, so each list ends with a spare.
    cm->JumpFX = {SoundFactory::Get("jump1"), SoundFactory::Get("jump2"),
                  SoundFactory::Get("jump3")};
    cm->DieFX = {SoundFactory::Get("die1"), SoundFactory::Get("die2")};
    cm->CoinFX = SoundFactory::Get("coin");
    cm->RespawnFX = SoundFactory::Get("respawn");
    cm->UnlockSting = SoundFactory::Get("unlock");
    cm->DoublePointsFX = SoundFactory::Get("double");
    cm->PlatformCoinsFX = SoundFactory::Get("coinplatforms");
    cm->ShieldFX = SoundFactory::Get("shield");
    return cm;
}

}  // namespace content
