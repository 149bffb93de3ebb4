/*
 * Moves the local body through its character controller, taking a land path or a swim path
 * according to the shared swimming flag. The water check comes first each frame, so crossing the
 * surface switches the path at once. On land the jump and gravity step works from the last ground
 * check, then the ground is tested again, and the walk step makes the frame's single move. Looking
 * is handled in lateUpdate, after the movement. The peak height of an airborne phase is carried
 * between frames until a grounded frame turns it into damage.
 */
#include "game/player/FirstPersonController.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/common/TransformExtensions.h"
#include "game/player/EffectManager.h"
#include "game/player/MobileInput.h"
#include "game/player/PlayerController.h"
#include "game/ui/PlayerCanvas.h"
#include "game/ui/SensitivityHandler.h"
#include "game/world/EnvironmentManager.h"
#include "game/world/GameplaySoundsManager.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/world.h"

plat::DeviceLocal<bool> FirstPersonController::swimming(false);

namespace {

// The map's sea level, held by its day cycle; a map without one keeps the authored
// `oceanHeight`.
std::optional<float> mapSeaLevel() {
    if (EnvironmentManager* environment = EnvironmentManager::instance->get())
        return environment->seaLevel;
    return std::nullopt;
}

// The look sensitivity in force, lowered while a gun is aimed.
float lookSensitivity() {
    return SensitivityHandler::sensitivity;
}

glm::quat pitchRotation(float degrees) {
    return plat::euler::toQuat(glm::vec3(degrees, 0.0f, 0.0f));
}

}  // namespace

uint8_t FirstPersonController::FallDamage(float h) {
    if (!(h > 0.0f)) return 0;  // also NaN
    // A height of 4.5 gives 13.5, floored to 13. From a height of 85 the product reaches 255 and
    // the cap applies; converting a larger float to uint8_t would be undefined.
    float amount = std::floor(h * 3.0f);
    return amount >= 255.0f ? uint8_t{255} : static_cast<uint8_t>(amount);
}

// Null when the root is missing. update and lateUpdate test this before anything else, and most
// helpers below them use the result untested, so a new caller has to make the same test.
plat::Transform* FirstPersonController::body() const {
    plat::GameObject* root = playerTransform.get();
    return root ? &root->transform() : nullptr;
}

void FirstPersonController::awake() {
    playerTransform = gameObject().parent();
    if (!playerTransform) plat::logError(describe() + ": variable not assigned! (no body above)");
    if (plat::GameObject* root = playerTransform.get()) {
        playerController = root->getComponent<PlayerController>();
        // The event is connected once, here, so the effect manager must already be on the root
        // when this runs.
        if (auto* effects = root->getComponent<EffectManager>())
            OnBrokenBone.subscribe(effects, &EffectManager::BreakBone);
    }
}

void FirstPersonController::start() {
    characterController = getComponentInParent<plat::phys::CharacterController>();
    if (!characterController)
        plat::logError(describe() + ": variable not assigned! (character controller)");
    // Subscribed before the first water check, so the screen effect also appears for a player who
    // starts below the surface.
    if (PlayerCanvas* hud = PlayerCanvas::instance.get().get())
        OnHeadUnderwater.subscribe(hud, &PlayerCanvas::SetUnderwaterEffect);
    if (auto level = mapSeaLevel()) oceanHeight = *level;
    // The timeout starts full, so even the first jump has to wait until the grounded countdown has
    // run out.
    jumpTimeoutDelta = JumpTimeout;
    SetAnimatorBool(groundedParam, Grounded);
    // The swimming flag is static and outlives this component. Running the leave step once clears
    // it and brings the model, the body's tilt, the camera and the animator into their land state,
    // and it also tells listeners that the body is out of the water.
    StopSwimming();
}

void FirstPersonController::update() {
    if (!body() || !characterController) return;
    CheckWater();
    if (swimming) {
        UpdateSwim();
    } else {
        UpdateJumpAndFall();
        CheckGround();
        UpdateWalk();
    }
}

void FirstPersonController::lateUpdate() {
    if (!body() || MobileInput::uiModeActive()) return;
    if (swimming) {
        UpdateSwimLook();
    } else {
        UpdateLook();
    }
}

// ---- water

void FirstPersonController::CheckWater() {
    float y = body()->position().y;
    // The band around the surface stops a bobbing body from changing mode every frame. With a
    // surface at 0 and a hysteresis of 0.1, swimming starts at -0.1 or lower and ends only above
    // 0.1.
    if (swimming && y > oceanHeight + waterHysteresis) {
        StopSwimming();
    } else if (!swimming && y <= oceanHeight - waterHysteresis) {
        StartSwimming();
    }
    if (plat::GameObject* camera = playerCamera.get()) {
        float cameraY = camera->transform().position().y;
        // The head is judged by the camera's height and has no band. The stored flag makes the
        // event fire on a change, not on every frame spent under water.
        if (cameraY <= oceanHeight && !headUnderwater) {
            headUnderwater = true;
            OnHeadUnderwater(true);
        } else if (cameraY > oceanHeight && headUnderwater) {
            headUnderwater = false;
            OnHeadUnderwater(false);
        }
    }
}

void FirstPersonController::StartSwimming() {
    if (plat::GameObject* model = playerModel.get()) {
        model->transform().setLocalPosition(swimModel_position);
        model->transform().setLocalEulerAngles(swimModel_rotation);
    }
    swimming = true;
    SetAnimatorBool("Swimming", true);
    if (plat::GameObject* camera = _mainCamera.get()) {
        // Swimming puts the pitch on the whole body, so the camera goes back to no rotation of its
        // own; otherwise the two pitches would add up.
        camera->transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    OnBodyUnderwater(true);
}

void FirstPersonController::StopSwimming() {
    if (plat::GameObject* model = playerModel.get()) {
        TransformExtensions::ResetLocal(model->transform());
    }
    if (plat::Transform* b = body()) {
        // Removes the pitch and roll left from swimming and keeps the heading, so the body stands
        // upright on land.
        b->setEulerAngles(glm::vec3(0.0f, b->eulerAngles().y, 0.0f));
    }
    if (plat::GameObject* camera = _mainCamera.get()) {
        // rotationX is shared by both modes, so the pitch reached while swimming moves over to the
        // camera.
        camera->transform().setLocalRotation(pitchRotation(rotationX));
    }
    swimming = false;
    SetAnimatorBool("Swimming", false);
    OnBodyUnderwater(false);
}

// ---- land

void FirstPersonController::UpdateJumpAndFall() {
    float dt = plat::Time::deltaTime();
    if (Grounded) {
        // A recorded peak on a grounded frame means the body has just landed.
        if (fallStartHeight != kNoFall) ApplyFallDamage();
        // Stops gravity from piling up speed while standing. The value stays slightly negative
        // instead of zero so that the body keeps being pressed to the ground.
        if (verticalVelocity < 0.0f) verticalVelocity = -2.0f;
        // The flag stays set until the body is airborne, and at low frame rates the ground
        // sphere still touches for longer than the timeout: no new jump while still rising
        // from the last one.
        if (!MobileInput::uiModeActive() && MobileInput::jumpInput.get() &&
            jumpTimeoutDelta <= 0.0f && verticalVelocity <= 0.0f) {
            // The take-off speed that just reaches JumpHeight, the square root of 2 x g x height.
            // The defaults give 1.2 x -2 x -15 = 36, so 6 units per second. Gravity has to be
            // negative, or the root of a negative number gives NaN.
            verticalVelocity = std::sqrt(JumpHeight * -2.0f * Gravity);
            walkingState = WalkingState::standing;
            if (auto* audio = audioSrc.get()) {
                audio->stop();
                if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get().get())
                    audio->playOneShot(sounds->jumpStart);
            }
            jumpTimeoutDelta = JumpTimeout;
        }
        // Counts down on grounded frames only, and airborne frames refill it, so the wait is
        // measured from the landing.
        if (jumpTimeoutDelta >= 0.0f) jumpTimeoutDelta -= dt;
    } else {
        float y = body()->position().y;
        // Keeps the highest point, so a jump off a ledge is measured from the top of its arc and
        // not from the ledge. The first airborne frame replaces kNoFall, as long as the body is
        // above -1000.
        if (y > fallStartHeight) fallStartHeight = y;
        jumpTimeoutDelta = JumpTimeout;
        // Drops a jump pressed in the air, which would otherwise fire after the landing.
        MobileInput::jumpInput = false;
    }
    if (verticalVelocity < terminalVelocity) verticalVelocity += Gravity * dt;
}

void FirstPersonController::ApplyFallDamage() {
    float h = FallHeight(fallStartHeight, body()->position().y);
    // The damage threshold is exclusive and the bone threshold inclusive. With the defaults, a
    // fall from 12 to 2 has height 10: it breaks a bone and deals 30 damage, while a fall of
    // exactly 4 does neither.
    if (h > fallDmgHeightTreshold) {
        if (h >= boneBreakHeightTreshold) OnBrokenBone();
        if (PlayerController* player = playerController.get())
            player->takeDamage(FallDamage(h), true);
    }
    // Tiny drops, such as walking off a step, make no landing sound.
    if (h > 0.2f) {
        GameplaySoundsManager* sounds = GameplaySoundsManager::instance.get().get();
        if (auto* audio = audioSrc.get(); audio && sounds) audio->playOneShot(sounds->jumpEnd);
    }
    // Cleared whether or not the fall did damage, so that one fall is charged only once.
    fallStartHeight = kNoFall;
}

void FirstPersonController::CheckGround() {
    wasGrounded = Grounded;
    glm::vec3 p = body()->position();
    glm::vec3 centre(p.x, p.y - GroundedOffset, p.z);
    // The default offset is negative and puts the centre 0.14 above the body's position; with a
    // radius of 0.5 the sphere reaches 0.36 below it. Trigger volumes do not count as ground.
    Grounded = plat::phys::World::current().checkSphere(centre, GroundedRadius, GroundLayers.bits,
                                                        plat::phys::Triggers::Ignore);
    if (Grounded != wasGrounded) SetAnimatorBool(groundedParam, Grounded);
}

void FirstPersonController::EaseSpeed(float target, float inputLength) {
    glm::vec3 v = characterController->velocity();
    // Only the horizontal part is compared with the target, so falling speed does not count as
    // walking speed.
    float c = glm::length(glm::vec2(v.x, v.z));
    if (c < target - 0.1f || c > target + 0.1f) {
        // From 4 toward 6 with full input, a change rate of 0.5 gives 5. The default rate is
        // clamped to 1, which lands on target x input length at once. The result is rounded to
        // three decimals.
        float eased = c + (target * inputLength - c) * std::clamp(SpeedChangeRate, 0.0f, 1.0f);
        currentSpeed = std::nearbyint(eased * 1000.0f) / 1000.0f;  // half to even
    } else {
        currentSpeed = target;
    }
}

void FirstPersonController::Move(glm::vec3 direction) {
    // Limits a diagonal input of (1, 1), with length 1.41, to the speed of a straight one. Shorter
    // vectors are left alone, which also avoids normalizing a zero vector.
    if (glm::length(direction) > 1.0f) direction = glm::normalize(direction);
    float dt = plat::Time::deltaTime();
    characterController->move(direction * currentSpeed * dt +
                              glm::vec3(0.0f, verticalVelocity * dt, 0.0f));
}

void FirstPersonController::UpdateWalk() {
    glm::vec2 axis = MobileInput::moveAxis;
    bool sprint = MobileInput::sprintInput;
    bool hasInput = glm::dot(axis, axis) >= 1e-10f;
    float target = !hasInput ? 0.0f : (canSprint && sprint ? SprintSpeed : MoveSpeed);
    EaseSpeed(target, glm::length(axis));

    glm::vec3 direction(axis.x, 0.0f, axis.y);
    if (!hasInput) {
        walkingState = WalkingState::standing;
    } else {
        direction = body()->right() * axis.x + body()->forward() * axis.y;
        walkingState = !Grounded ? WalkingState::standing
                                 : (sprint ? WalkingState::running : WalkingState::walking);
    }
    Move(direction);
}

// ---- water movement

void FirstPersonController::UpdateSwim() {
    glm::vec2 axis = MobileInput::moveAxis;
    bool sprint = MobileInput::sprintInput;
    bool hasInput = glm::dot(axis, axis) >= 1e-10f;
    // Gravity has no part in swimming. Zeroing the speed also discards the fall that carried the
    // body in, so leaving the water starts from rest.
    verticalVelocity = 0.0f;
    EaseSpeed(sprint ? sprintSwimSpeed : swimSpeed, glm::length(axis));

    glm::vec3 direction(axis.x, 0.0f, axis.y);
    if (!hasInput) {
        walkingState = WalkingState::standing;
    } else {
        // The body is pitched while swimming, so forward goes where the player looks.
        direction = body()->right() * axis.x + body()->forward() * axis.y;
        walkingState = sprint ? WalkingState::running : WalkingState::walking;
    }
    // With the head out of the water the swimmer can dive but not rise further.
    if (!headUnderwater) direction.y = std::clamp(direction.y, -100.0f, 0.0f);
    Move(direction);
}

// ---- looking

void FirstPersonController::UpdateLook() {
    glm::vec2 look = MobileInput::lookDelta;
    // Compares the squared length, so a look delta shorter than 0.1 is ignored.
    if (glm::dot(look, look) < 0.01f) return;
    float factor = lookSensitivity() * 0.2f * plat::Time::deltaTime();
    body()->rotate(glm::vec3(0.0f, look.x * factor, 0.0f));
    // Positive pitch looks down, so the limits are negated and swap roles: the up limit gives the
    // lower bound. The defaults allow -90 to 90.
    rotationX = std::clamp(rotationX + look.y * factor, -lookLimitUp, -lookLimitDown);
    if (plat::GameObject* camera = _mainCamera.get()) {
        camera->transform().setLocalRotation(pitchRotation(rotationX));
    }
}

void FirstPersonController::UpdateSwimLook() {
    glm::vec2 look = MobileInput::lookDelta;
    if (glm::dot(look, look) < 0.01f) return;
    float factor = lookSensitivity() * 0.2f * plat::Time::deltaTime();
    plat::Transform* b = body();
    glm::quat yaw = glm::angleAxis(glm::radians(look.x * factor), glm::vec3(0.0f, 1.0f, 0.0f));
    // Multiplying from the left turns the body about the world's vertical axis. Turning about its
    // own tilted axis would bring in roll.
    b->setRotation(yaw * b->rotation());
    rotationX = std::clamp(rotationX + look.y * factor, -lookLimitUp, -lookLimitDown);
    glm::vec3 local = b->localEulerAngles();
    // The pitch is set outright from rotationX, while the heading is read back after the yaw above
    // so that the turn is kept.
    b->setLocalEulerAngles(glm::vec3(rotationX, local.y, local.z));
}

void FirstPersonController::SetAnimatorBool(const std::string& name, bool value) {
    // Without an animator the call does nothing, so movement still works on a body that has none
    // assigned.
    AnimationManager* facade = anim.get();
    if (!facade || !facade->playerAnimator) return;
    facade->playerAnimator->setBool(name, value);
}

// Lists tuning values and authored references. The references found in awake and start, and
// running state such as the pitch and the fall height, are left out.
PLAT_COMPONENT(FirstPersonController) {
    type.field("MoveSpeed", &FirstPersonController::MoveSpeed)
        .field("SprintSpeed", &FirstPersonController::SprintSpeed)
        .field("SpeedChangeRate", &FirstPersonController::SpeedChangeRate)
        .field("JumpHeight", &FirstPersonController::JumpHeight)
        .field("Gravity", &FirstPersonController::Gravity)
        .field("JumpTimeout", &FirstPersonController::JumpTimeout)
        .field("GroundedOffset", &FirstPersonController::GroundedOffset)
        .field("GroundedRadius", &FirstPersonController::GroundedRadius)
        .field("GroundLayers", &FirstPersonController::GroundLayers)
        .field("swimSpeed", &FirstPersonController::swimSpeed)
        .field("sprintSwimSpeed", &FirstPersonController::sprintSwimSpeed)
        .field("oceanHeight", &FirstPersonController::oceanHeight)
        .field("swimModel_position", &FirstPersonController::swimModel_position)
        .field("swimModel_rotation", &FirstPersonController::swimModel_rotation)
        .field("fallDmgHeightTreshold", &FirstPersonController::fallDmgHeightTreshold)
        .field("boneBreakHeightTreshold", &FirstPersonController::boneBreakHeightTreshold)
        .field("lookLimitUp", &FirstPersonController::lookLimitUp)
        .field("lookLimitDown", &FirstPersonController::lookLimitDown)
        .field("terminalVelocity", &FirstPersonController::terminalVelocity)
        .field("waterHysteresis", &FirstPersonController::waterHysteresis)
        .field("playerCamera", &FirstPersonController::playerCamera)
        .field("_mainCamera", &FirstPersonController::_mainCamera)
        .field("playerModel", &FirstPersonController::playerModel)
        .field("audioSrc", &FirstPersonController::audioSrc)
        .field("anim", &FirstPersonController::anim);
}
