#pragma once
// The kick of the owner's view on every shot: each shot adds a random upward pitch (scaled by
// the gun) and a random sideways yaw to a target rotation; every frame the applied rotation
// follows the target, the target swings toward the negative of the kicks not yet returned,
// and those decay to zero, so the view jumps with the shot and settles back. The pitch goes
// to the camera and to the movement's look pitch together, the yaw to the whole body.
//
// Limits: the guns component enables this only while a gun is held; disabled, the state
// freezes. The applied rotation follows the target by a share of the fixed physics step per
// frame, not of the frame time, so it follows faster at higher frame rates.

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

class FirstPersonController;

class Recoil : public plat::Component {
  public:
    // Authored.
    plat::Ref<plat::GameObject> recoilTarget;  // takes the pitch in its local Euler x
    plat::Ref<plat::GameObject> playerBody;    // takes the yaw in its world Euler y
    // x: the largest pitch kick before the gun's multiplier (negative looks up); y: the whole
    // width of the random yaw kick; degrees. z is not used.
    glm::vec3 recoil{-0.4f, 0.3f, 0.0f};
    float snappiness = 6.0f;   // how fast the applied rotation follows the target
    float returnSpeed = 2.0f;  // how fast the target returns
    plat::Ref<FirstPersonController> fpsControl;

    glm::vec3 currentRotation{0.0f};  // applied this frame, degrees
    glm::vec3 targetRotation{0.0f};
    glm::vec3 returnOffset{0.0f};  // the kicks not yet returned

    // One shot's kick; the multiplier scales the pitch only.
    void AddRecoil(float multiplier);
    void ResetRecoil();

    void start() override;
    void update() override;
};
