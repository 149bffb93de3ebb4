#pragma once
// The local player's stance: standing or crouching. On the owning client it reads the pose
// button, slows the player while crouching (a named speed modifier), drives the animator's
// integer "Pose", tells whoever listens (the zombie alerter) of every change, stands the
// player up on death, and copies the stance to and from the current profile. On the body's
// copies on other clients it does nothing after caching the network view: no remote call
// carries the stance, so remote players never appear crouched.

#include <string>

#include "game/player/WalkingState.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/net/network_view.h"

class AnimationManager;
class SpeedMultipliers;
class FirstPersonController;

// What the change event calls: returns nothing, takes the new stance.
using PoseChangeHandler = void(PlayerPose);

class PoseManager : public plat::Component {
  public:
    PlayerPose currentPose = PlayerPose::stand;
    // Authored: the speed delta added while crouching (negative slows).
    float crouchSpeedLoss = -1.5f;
    plat::Ref<SpeedMultipliers> speedControl;     // authored: the body's speed modifiers
    plat::Ref<AnimationManager> animator;         // authored: the body's animation facade
    plat::Ref<FirstPersonController> fpsControl;  // authored: the body's movement
    plat::Ref<plat::net::NetworkView> pv;         // the body's network view (ownership)
    plat::Event<PlayerPose> OnPoseChange;         // raised after every change
    std::string keyBuilder;                       // builds modifier names: "pose" + number
    std::string poseParam = "Pose";

    // The one way to change stance. Values other than stand and crouch (a profile from
    // outside) are ignored with a log line; the current stance again changes nothing.
    void SetPose(PlayerPose pose);
    // The owner's per-frame input step: jump or sprint stands up, then a pose press toggles.
    void HandleStanceInput();
    // Data-save handler: the stance into the current profile's `pose`.
    void SavePose();
    // The stance from the current profile's `pose` (after spawning with a stored profile).
    void LoadPose();
    // Death handler: stand up.
    void HandleDeath();

    // Whether this copy is the owner's and acts (known from the start step on).
    bool isOwner() const { return owner_; }

    void start() override;
    void update() override;

  private:
    const std::string& modifierName(PlayerPose pose);
    void missing(const char* field) const;

    bool owner_ = false;
};
