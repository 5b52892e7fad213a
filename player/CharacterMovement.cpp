// The character's physics step, its solid contacts (bounce, smash, death) and its respawn.
#include "player/CharacterMovement.h"

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/RandomGenerator.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"
#include "game/GameManager.h"
#include "game/PlatformController.h"
#include "game/RingPieces.h"

namespace player {

using engine::SceneObject;
using engine::Show;
using game::GameManager;
using game::GameState;

namespace {
void SetPitch(GameManager* gm, float pitch) {
    if (gm && gm->mainAS) gm->mainAS->pitch = pitch;
}
// Climbs two levels, from the segment to its layout and on to the ring. Gives null if either level
// is absent, which Smash and Die both accept; the segment itself must not be null.
SceneObject* RingOf(SceneObject* segment) {
    engine::Transform* layout = segment->transform().parent();
    engine::Transform* ring = layout ? layout->parent() : nullptr;
    return ring ? ring->gameObject() : nullptr;
}
}  // namespace

// If the object has no body, rb stays null, which is why the physics code here tests it before
// use.
void CharacterMovement::Start() {
    rb = GetComponent<engine::RigidBody>();
    ChangeCharacter(curCharacter);
}

// The look is polled on each physics step instead of being pushed, so a change of game state, skin
// or animal made elsewhere shows at the next step.
void CharacterMovement::FixedUpdate() {
    ApplyMaterials();
    ApplyModelsByState();
    RefreshUnlockPopup();
}

// Gameplay frees the body and shows the in-game mesh; Menu freezes it and shows the menu mesh.
// Other states change nothing, which lets the hidden meshes and kinematic body left by Die stand
// once the state is no longer Gameplay. Only the current animal's two meshes are touched.
void CharacterMovement::ApplyModelsByState() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    engine::Ref<SceneObject> menu, inGame;
    switch (curAnimal) {
        case Animal::Dog:
            menu = Dog_MenuMesh;
            inGame = Dog_InGameMesh;
            break;
        case Animal::Pony:
            menu = Pony_MenuMesh;
            inGame = Pony_InGameMesh;
            break;
        case Animal::Cat:
            menu = Cat_MenuMesh;
            inGame = Cat_InGameMesh;
            break;
    }
    if (gm->currentState == GameState::Gameplay) {
        if (rb) rb->SetKinematic(false);
        Show(menu, false);
        Show(inGame, true);
    } else if (gm->currentState == GameState::Menu) {
        if (rb) rb->SetKinematic(true);
        Show(menu, true);
        Show(inGame, false);
    }
}

engine::Ref<engine::Animator> CharacterMovement::CurrentAnimator() const {
    switch (curAnimal) {
        case Animal::Pony:
            return Pony_CharacterAnim;
        case Animal::Cat:
            return Cat_CharacterAnim;
        default:
            return Dog_CharacterAnim;
    }
}

// With three clips last is 2, so the draw is index 0 or 1. The empty case must leave first: last
// would be -1, and the cast to size_t would make it a huge index.
void CharacterMovement::PlayRandom(const std::vector<engine::AudioClipPtr>& clips) {
    if (clips.empty()) return;
    // The last clip of a list is never drawn; a list of one always plays it.
    int last = static_cast<int>(clips.size()) - 1;
    int i = engine::Engine::Get().random().Range(0, last);
    if (GameManager* gm = GameManager::instance.get())
        gm->PlaySFX(clips[static_cast<std::size_t>(i)]);
}

void CharacterMovement::FireJump() {
    if (auto anim = CurrentAnimator()) anim->SetTrigger("Jump");
}

// The velocity is cleared before the impulse so that the rebound has the same strength after a
// short or a long fall; otherwise the impulse would first have to cancel the downward speed. Sound
// and animation still run without a body.
void CharacterMovement::Bounce(bool withTrigger) {
    if (rb) rb->velocity = {};
    PlayRandom(JumpFX);
    if (rb) rb->AddForce(engine::Vec3::up() * ImpulseForce, engine::ForceMode::Impulse);
    if (withTrigger) FireJump();
}

// The dust becomes a child of the platform it was raised on, so it follows that platform when it
// turns. With no platform given it stays unparented.
void CharacterMovement::SpawnDust(engine::Vec3 point, SceneObject* onto) {
    SceneObject* dust = DustParticle.Instantiate(point, engine::Quat::Identity());
    if (dust && onto) dust->transform().SetParent(&onto->transform(), true);
}

// The ring is not destroyed but handed to its controller to be placed again. The effect is
// therefore created first, while the ring's position is still that of the hit, and is parented to
// the game manager so that it does not travel with the ring.
void CharacterMovement::Smash(SceneObject* ring) {
    GameManager* gm = GameManager::instance.get();
    if (!ring) return;
    if (gm) {
        SceneObject* fx = DestroyPlatform.Instantiate(&gm->gameObject()->transform());
        if (fx) fx->transform().SetLocalPosition(ring->transform().position());
    }
    if (auto* pc = ring->GetComponent<game::PlatformController>()) pc->RepositionPlatform();
}

// GoalCombo counts goals passed since the last platform contact and decides the outcome. Below 3,
// a base platform gives a plain bounce and a kill platform means death unless the shield is on. At
// 3 or more, either kind is smashed. For example, two goals and then a kill segment is fatal,
// while three goals smash it. A handled platform contact ends the combo.
void CharacterMovement::OnCollisionEnter(const engine::Collision& collision) {
    // Landing across two segments can report two contacts for one landing. The first closes this
    // gate, so the second cannot add another impulse or use a combo already reset to 0.
    if (hitCollider) return;
    GameManager* gm = GameManager::instance.get();
    SceneObject* hit = collision.gameObject;
    const std::string& name = hit->name();
    engine::Vec3 point =
        collision.contacts.empty() ? hit->transform().position() : collision.contacts[0].point;
    auto countSmash = [gm] {
        if (gm) gm->PlatformsSmashed = engine::SaturatingAdd(gm->PlatformsSmashed, 1);
    };

    if (name == game::pieces::kBasePlatform) {
        SetPitch(gm, 1.0f);
        if (rb) rb->velocity = {};
        // Matches the smash threshold below: at 3 or more the ring is about to be repositioned,
        // and dust parented to its segment would go with it.
        if (GoalCombo <= 2) SpawnDust(point, hit);
        PlayRandom(JumpFX);
        if (rb) rb->AddForce(engine::Vec3::up() * ImpulseForce, engine::ForceMode::Impulse);
        FireJump();
        if (GoalCombo < 3) {
            GoalCombo = 0;
            hitCollider = true;
        } else {
            Smash(RingOf(hit));
            GoalCombo = 0;
            countSmash();
            hitCollider = true;
        }
    } else if (name == game::pieces::kKillPlatform) {
        SetPitch(gm, 1.0f);
        // The shield turns a kill platform into a base platform: the same bounce below 3, the same
        // smash from 3 on, and no path to Die. The contact does not use the shield up; its timer
        // ends it.
        if (rainbowShieldPowerup) {
            Bounce(true);
            if (GoalCombo < 3) {
                GoalCombo = 0;
                hitCollider = true;
            } else {
                countSmash();
                Smash(RingOf(hit));
                hitCollider = true;
                GoalCombo = 0;
            }
        } else if (GoalCombo < 3) {
            Die(RingOf(hit), point, hit);
        } else {
            countSmash();
            Bounce(false);
            Smash(RingOf(hit));
            hitCollider = true;
            GoalCombo = 0;
        }
    } else {
        hitCollider = true;
    }
    // Reached from each branch above, including death. Without it the gate would stay shut and
    // later contacts would be ignored.
    Invoke(&CharacterMovement::AllowNextCollider, 0.1);
}

// The ring is repositioned as after a smash, but PlatformsSmashed is not raised. The in-game
// meshes of all three animals are hidden, so curAnimal does not matter here. Freezing the body
// keeps the character in place until RespawnPlayer or a change of state frees it.
void CharacterMovement::Die(SceneObject* ring, engine::Vec3 point, SceneObject* segment) {
    SpawnDust(point, segment);
    GoalCombo = 0;
    CheckIfUnlockedCharacter();
    CharacterChangeParticle.Instantiate(transform());
    if (GameManager* gm = GameManager::instance.get()) gm->OnPlayerDeath();
    PlayRandom(DieFX);
    if (rb) rb->SetKinematic(true);
    Show(Dog_InGameMesh, false);
    Show(Pony_InGameMesh, false);
    Show(Cat_InGameMesh, false);
    if (ring)
        if (auto* pc = ring->GetComponent<game::PlatformController>()) pc->RepositionPlatform();
    hitCollider = true;
}

void CharacterMovement::AllowNextCollider() { hitCollider = false; }

// Undoes Die by freeing the body and applying the current character again. It does not set the
// game state: the mesh hidden by Die is shown by ApplyModelsByState once the state is Gameplay.
void CharacterMovement::RespawnPlayer() {
    GoalCombo = 0;
    CheckIfUnlockedCharacter();
    CharacterChangeParticle.Instantiate(transform());
    if (GameManager* gm = GameManager::instance.get()) gm->PlaySFX(RespawnFX);
    // The body is still kinematic here, so this impulse has no effect; the order is kept.
    if (rb) rb->AddForce(engine::Vec3::up() * ImpulseForce, engine::ForceMode::Impulse);
    if (rb) rb->SetKinematic(false);
    ChangeCharacter(curCharacter);
}

}  // namespace player
