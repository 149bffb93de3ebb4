#pragma once
// The networked player body: one per player, made by its owner's client and copied to every
// other client, which the multiplayer package keeps in place. The owner's copy keeps the
// four vitals and the armour, ticks hunger and thirst once a second, deals starvation damage,
// applies damage and infection, runs the death sequence and writes its state into the
// current profile when asked. Every copy plays the walking animation and footsteps and
// replays spawns and deaths; a copy on another client strips what only the owner needs and
// shows the owner's name over the body.
//
// Limits: damage from other players reaches the owner only while pvp is on, other remote
// damage and infection only from the room's master. A late joiner sees the standing walking
// state until the owner's state next changes. Armour of 200 or more cancels damage.

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "game/player/AnimationManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/LowHealthSFX.h"
#include "game/player/WalkingState.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"
#include "platform/media/text_mesh_3d.h"
#include "platform/net/network_view.h"

using DeathHandler = plat::Event<>;
using InfectionHandler = plat::Event<>;

class ClothingManager;

class PlayerController : public plat::Component {
  public:
    // Authored references.
    plat::Ref<plat::net::NetworkView> pv;
    plat::Ref<plat::media::TextMesh3D> usernameText;  // the name label over the body
    plat::Ref<plat::GameObject> fpsCamera;
    plat::Ref<plat::GameObject> tpsCamera;
    plat::Ref<plat::GameObject> fpsController;
    plat::Ref<FirstPersonController> fpsControllerComponent;
    plat::Ref<plat::media::AudioSource> feetAudio;
    plat::media::AudioClipPtr walkingSound;
    plat::media::AudioClipPtr runningSound;
    plat::Ref<LowHealthSFX> lowHealthSound;
    // Looked up at creation.
    plat::Ref<AnimationManager> animManager;
    plat::Ref<PlayerCanvas> playerCanvas;
    plat::Ref<ClothingManager> clothingComp;  // worn clothing on this body

    bool alive = false;                                    // damage is ignored while false
    int health = 0;                                        // 0-100
    float hunger = 0.0f, thirst = 0.0f, infection = 0.0f;  // 0-100; infection 100 is healthy
    int armor = 0;  // each point removes 0.5 % of incoming damage
    // Authored per minute; per second from creation on.
    float hungerLoss = 0.0f;
    float thirstLoss = 0.0f;
    float healthLossInterval = 30.0f;  // seconds between starvation damage ticks
    float survivalTimer = 0.0f;
    float starvationTimer = 0.0f;
    WalkingState syncedWalkingState = WalkingState::standing;
    WalkingState appliedWalkingState = WalkingState::standing;
    bool componentsAssigned = true;
    std::string walkingAnim = "Walking";
    std::string standingAnim = "Standing";
    std::string sprintingAnim = "Sprinting";
    std::string lowerBodyLayer = "LowerBody";
    std::string starvingMessage = "You are starving!";
    std::string dehydratedMessage = "You are dehydrated!";

    // Raised on the owner by the death sequence; handlers run in the fixed death order.
    DeathHandler OnDeath;
    // Raised on the owner when infection is dealt.
    InfectionHandler OnInfection;

    // Damage seen by the attacker on whichever copy it hit: this copy at once (capped at
    // 254), then the other clients with the amount as given.
    void takeDamage(uint8_t amount, bool ignoreArmor);
    // One copy's part of a hit (also the drowning damage, called directly on the owner).
    void takeDamageRpc(uint8_t amount, bool ignoreArmor);
    void GetInfected(uint8_t amount);
    void GetInfectedRpc(uint8_t amount);

    void setHealth(int value);
    void SetHunger(float value);
    void SetThirst(float value);
    void SetInfection(float value);
    void SetArmor(int value);
    // Moves the body with its character controller switched off.
    void SetPosition(const glm::vec3& position);

    // The data-save handler: vitals, then position and rotation, into the current profile.
    void savePlayerData();

    // The walking state's animation and footsteps on this copy.
    void setWalkingState(int32_t state);
    void DieRpc();
    // A pooled human ragdoll in the body's place, dressed like it, falling; false when the
    // pools give none.
    bool SpawnRagdoll();
    void SpawnRpc();

    // Whether this copy is the owner's.
    bool isMine() const;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

  private:
    void CacheComponents();
    void CheckAssigned(bool present);
    void BindDelegates();
    // Death handler: the inventory closes.
    void CloseInventoryOnDeath();
    void BindDeathHandlers();
    void StripRemoteCopy();
    void ShowNickname();
    void UpdateSurvival();
    void SyncWalkingState();
    void SetFeetSound(const plat::media::AudioClipPtr& clip);
    void OnUnderwater(bool underwater);
    void ClampStat(float& vital, EffectType kind);
    void Die();
    void ResetForRespawn();
    void SaveStats();
    void SaveTransform();
};
