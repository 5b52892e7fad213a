/*
 * Declares the component that drives the player's animal, from physics contacts and pick-ups to
 * its appearance and unlocks. The engine enters through Start, FixedUpdate and the two contact
 * callbacks, which share plain public fields instead of passing values to one another. Goal
 * triggers raise GoalCombo and solid contacts spend it, while the power-up flags are set on
 * pick-up and cleared by delayed calls. FixedUpdate brings materials, meshes and the unlock popup
 * into line with those fields, so most changes need only set a field. Start must run before
 * contacts are handled, since it finds the rigid body.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Ref.h"
#include "engine/Template.h"
#include "engine/TimedTask.h"
#include "shop/Buyable.h"

namespace engine {
// Forward declarations are enough for the references and pointers below; a source file that uses
// one of these types includes its header itself.
class Animator;
class Image;
class RigidBody;
class SceneObject;
class SkinnedMeshRenderer;
class Text;
class TrailRenderer;
class Transform;
}  // namespace engine

namespace player {

// The bouncing animal: contact rules, pick-ups, the roster of animals with skins and unlocks.
class CharacterMovement : public engine::Component {
  public:
    // The values are written out and the width is fixed, so an animal keeps its number if the list
    // is reordered.
    enum class Animal : std::int32_t { Dog = 0, Pony = 1, Cat = 2 };

    Animal curAnimal = Animal::Dog;
    // True for a short time after a contact, during which OnCollisionEnter returns at once.
    // AllowNextCollider clears it.
    bool hitCollider = false;
    engine::Ref<engine::RigidBody> rb;
    // These three flags hold while a power-up lasts. Each is set in OnTriggerEnter and cleared by
    // its own Disable method, called after a delay.
    bool coinPlatformPowerup = false;
    bool doubleCoinsPowerup = false;
    bool rainbowShieldPowerup = false;
    // Upward impulse of a bounce. The velocity is zeroed first, so this and the body's mass set
    // the take-off speed: with mass 1 it would be 6 units per second.
    float ImpulseForce = 6.0f;
    std::int32_t coinsThisGame = 0;
    // Goals passed since the last platform contact; 3 or more lets the next landing smash a ring.
    // Death and respawn also set it to 0.
    std::int32_t GoalCombo = 0;
    engine::Ref<engine::TrailRenderer> trail;
    engine::Ref<engine::Animator> Dog_CharacterAnim;
    engine::Ref<engine::SceneObject> Dog_Parent, Dog_InGameMesh, Dog_MenuMesh;
    engine::Ref<engine::SceneObject> Pony_Parent;
    engine::Ref<engine::Animator> Pony_CharacterAnim;
    engine::Ref<engine::SceneObject> Pony_InGameMesh, Pony_MenuMesh;
    engine::Ref<engine::SceneObject> Cat_Parent;
    engine::Ref<engine::Animator> Cat_CharacterAnim;
    engine::Ref<engine::SceneObject> Cat_InGameMesh, Cat_MenuMesh;
    engine::Ref<engine::Text> PowerupCollectText;
    engine::Ref<engine::SceneObject> PlatformParent;  // the tower's ring parent
    engine::Ref<engine::Animator> RainbowTimer;
    engine::Template CharacterChangeParticle, DestroyPlatform, DustParticle, CoinEffect,
        PopupTextPrefab;
    engine::Ref<engine::SceneObject> worldCanvas;
    // Either list may be empty, in which case PlayRandom plays nothing.
    std::vector<engine::AudioClipPtr> JumpFX, DieFX;
    engine::AudioClipPtr CoinFX, RespawnFX, UnlockSting, DoublePointsFX, PlatformCoinsFX, ShieldFX;
    // The id passed to ChangeCharacter at Start and again on respawn. It is held separately from
    // curAnimal, which selects the meshes and the animator.
    std::int32_t curCharacter = 0;
    std::vector<engine::MaterialPtr> DogSkins, PonySkins, CatSkins;
    std::int32_t DogCurSkin = 0, PonyCurSkin = 0, CatCurSkin = 0;
    engine::Ref<engine::SkinnedMeshRenderer> DogIdleRend, DogInGameRend, PonyIdleRend,
        PonyInGameRend, CatIdleRend, CatInGameRend;
    engine::MaterialPtr RainbowMat;
    std::vector<shop::BuyablePtr> ScoreUnlockables, TimesPlayedUnlockables;
    shop::BuyablePtr PlatformSmashedUnlockable, PowerupsUsedUnlockable, FinalWorldUnlockable;
    engine::Ref<engine::SceneObject> UnlockPopup;
    engine::Ref<engine::Image> Portrait;
    engine::Ref<engine::Text> UnlockName, UnlockText;
    // Items waiting for their popup. SettlePendingUnlocks deals with those still here when the
    // game is saved.
    std::vector<shop::BuyablePtr> ToUnlock;

    // How long the coin-platform power-up keeps turning recycled rings into coin platforms.
    float CoinPlatformDuration = 6.0f;

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Public along with the Disable methods; each is the target of an Invoke and does its work
    // when the delay runs out.
    void AllowNextCollider();
    void RespawnPlayer();

    // Pick-ups and power-ups.
    void ShowPowerupText(const std::string& Name);
    void DisableDoubleCoins();
    void DisableShieldPowerup();
    void DisableCoinPlatform();

    // Roster, skins and unlocks.
    void ChangeCharacter(std::int32_t CharacterID);
    void CheckIfUnlockedCharacter();
    void CloseUnlockPopup();
    // Marks every item still waiting for its popup as owned, as its popup would; the game manager
    // calls it before a save, so a restart or quit before the popup shows keeps the unlock.
    void SettlePendingUnlocks();

  private:
    // Takes the string by value because the task is suspended for a second and a reference to the
    // caller's string could be dead when it resumes.
    engine::TimedTask PowerupTextTask(std::string Name);
    void Bounce(bool withTrigger);
    void PlayRandom(const std::vector<engine::AudioClipPtr>& clips);
    void FireJump();
    void SpawnDust(engine::Vec3 point, engine::SceneObject* onto);
    // Accepts null and then does nothing, so the result of the ring lookup can be passed straight
    // in.
    void Smash(engine::SceneObject* ring);
    void Die(engine::SceneObject* ring, engine::Vec3 point, engine::SceneObject* segment);
    void ApplyMaterials();
    void ApplyModelsByState();
    void RefreshUnlockPopup();
    // Static, so it works on the item alone and cannot read or change the character's state.
    static void MarkUnlocked(const shop::BuyablePtr& item);
    void Grant(const shop::BuyablePtr& item);
    engine::Ref<engine::Animator> CurrentAnimator() const;
};

}  // namespace player
