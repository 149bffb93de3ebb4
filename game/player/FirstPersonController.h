#pragma once
// The local player's movement, on a child of the body: walking and sprinting with speed
// easing, jumping, gravity, a sphere ground check, fall damage with bone breaking, swimming
// below the sea surface with an enter/leave band, and looking around (yaw on the body, pitch
// on the camera, or on the whole body while swimming). It moves the body through the
// character controller on the body's root and announces the body and the head going in and
// out of the water. Only the owner's copy of a body keeps it.
//
// Limits, kept on purpose: the speed easing and the turning ignore the frame time (the
// easing reaches its target in one frame with a change rate of 1 or more; turning follows the
// frame rate); the terminal velocity bounds only upward speed; a fall recorded before
// entering the water is still applied on the first grounded frame after leaving it.

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "game/player/AnimationManager.h"
#include "game/player/WalkingState.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/ref.h"
#include "platform/media/audio_source.h"
#include "platform/physics/character_controller.h"

class PlayerController;

using UnderwaterHandler = plat::Event<bool>;
using BrokenBoneHandler = plat::Event<>;

class FirstPersonController : public plat::Component {
  public:
    // Speeds in units per second; the speed modifiers rewrite the first two.
    float MoveSpeed = 4.0f;
    float SprintSpeed = 6.0f;
    float SpeedChangeRate = 10.0f;  // clamped to [0, 1] when used
    float JumpHeight = 1.2f;
    float Gravity = -15.0f;
    float JumpTimeout = 0.1f;  // seconds after landing before the next jump
    bool Grounded = true;
    // The check sphere's centre is at body y - GroundedOffset.
    float GroundedOffset = -0.14f;
    float GroundedRadius = 0.5f;
    plat::LayerMask GroundLayers;
    float swimSpeed = 2.0f;
    float sprintSwimSpeed = 3.0f;
    // The water surface; taken from the map's sea level at start when the map has one.
    float oceanHeight = 0.0f;
    glm::vec3 swimModel_position{0.0f};
    glm::vec3 swimModel_rotation{0.0f};  // Euler degrees
    float fallDmgHeightTreshold = 4.0f;
    float boneBreakHeightTreshold = 10.0f;
    float lookLimitUp = 90.0f;
    float lookLimitDown = -90.0f;
    bool canSprint = true;
    float rotationX = 0.0f;  // pitch in degrees, positive looking down
    WalkingState walkingState = WalkingState::standing;

    plat::Ref<plat::GameObject> playerCamera;  // decides whether the head is under water
    plat::Ref<plat::GameObject> _mainCamera;   // takes the pitch on land
    plat::Ref<plat::GameObject> playerModel;   // the visible body model
    plat::Ref<plat::media::AudioSource> audioSrc;
    plat::Ref<AnimationManager> anim;

    plat::Ref<plat::GameObject> playerTransform;   // the body's root (this object's parent)
    plat::Ref<PlayerController> playerController;  // the body on it: takes the fall damage
    plat::Ref<plat::phys::CharacterController> characterController;

    float verticalVelocity = 0.0f;
    float terminalVelocity = 53.0f;
    float jumpTimeoutDelta = 0.0f;
    float currentSpeed = 0.0f;
    static constexpr float kNoFall = -1000.0f;
    float fallStartHeight = kNoFall;  // highest body y of the current airborne phase
    bool headUnderwater = false;
    float waterHysteresis = 0.1f;
    bool wasGrounded = false;
    std::string groundedParam = "Grounded";

    // The local player is swimming; read by every component on this device.
    static plat::DeviceLocal<bool> swimming;

    UnderwaterHandler OnHeadUnderwater;
    UnderwaterHandler OnBodyUnderwater;
    BrokenBoneHandler OnBrokenBone;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

    // The fall height between the highest point of a fall and the landing height.
    static float FallHeight(float fallStart, float landingY) { return fallStart - landingY; }
    // The damage of a fall of height h: three per unit, truncated, within a byte.
    static uint8_t FallDamage(float h);

  private:
    void CheckWater();
    void StartSwimming();
    void StopSwimming();
    void UpdateJumpAndFall();
    void ApplyFallDamage();
    void CheckGround();
    void UpdateWalk();
    void UpdateSwim();
    void UpdateLook();
    void UpdateSwimLook();
    // The eased horizontal speed toward target x the input's length.
    void EaseSpeed(float target, float inputLength);
    void Move(glm::vec3 direction);
    void SetAnimatorBool(const std::string& name, bool value);
    plat::Transform* body() const;
};
