#pragma once
// Shoves loose physics objects that the moving body runs into: on every collider the
// body's character controller touches during a move, a non-kinematic rigid body on one of
// `pushLayers` gets a horizontal impulse along the movement, scaled by `strength`. Objects
// met from above (the move pointing down steeper than -0.3) are not pushed, so what the
// player stands or lands on stays put. It sits with the character controller on the body.

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/ref.h"
#include "platform/physics/character_controller.h"

class BasicRigidBodyPush : public plat::Component {
  public:
    plat::LayerMask pushLayers;
    bool canPush = false;
    float strength = 1.1f;

    void awake() override;

    void PushRigidBodies(const plat::phys::ControllerColliderHit& hit);

  private:
    void OnControllerColliderHit(const plat::phys::ControllerColliderHit& hit);
};
