#pragma once
// The action buttons of the in-game HUD: ten handlers, each bound in the scene to one
// control and writing one flag of the touch input state. Held controls (sprint, primary
// action) call their handler with true when pressed and false when released; the others
// with one true per press. Being made with the map's controls, it also clears whatever
// the input state still held from an earlier visit.

#include "platform/core/component.h"

class MobileControlsHandler : public plat::Component {
  public:
    void awake() override;

    void PrimaryActionInput(bool value);
    void SecondaryActionInput(bool value);
    void AimInput(bool value);
    void JumpInput(bool value);
    void SprintInput(bool value);
    void InventoryInput(bool value);
    void InteractInput(bool value);
    void PerspectiveInput(bool value);
    void ReloadInput(bool value);
    void PoseInput(bool value);
};
