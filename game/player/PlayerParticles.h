#pragma once
// The water particles around the local player: ripples on the surface while swimming with
// the head out, particles around the camera while it is under water. Only the owner's copy
// of the body wires them; on other copies the component does nothing. When the wiring
// fails the particles object removes itself and play goes on without it.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

class FirstPersonController;

class PlayerParticles : public plat::Component {
  public:
    plat::Ref<plat::GameObject> waterCircles;        // ripples around the swimmer, authored
    plat::Ref<plat::GameObject> underwaterEffects;   // particles around the camera, authored
    plat::Ref<FirstPersonController> fpscontroller;  // found in the body when unset

    // Swimming starts or stops.
    void SetBodyUnderwater(bool in);
    // The head goes under or comes out.
    void SetHeadUnderwater(bool under);

    void awake() override;
};
