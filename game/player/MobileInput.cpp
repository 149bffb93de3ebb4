/*
 * Holds this device's touch input as static values that controls write and gameplay code polls.
 * Button writes pass one gate that weighs the new value, the enabled switch and whether a screen
 * is open, while the move axis is stored unchecked.
 */
#include "game/player/MobileInput.h"

#include "game/ui/PlayerCanvas.h"

plat::DeviceLocal<bool> MobileInput::inputEnabled(true);
plat::DeviceLocal<glm::vec2> MobileInput::moveAxis(glm::vec2(0.0f));
plat::DeviceLocal<glm::vec2> MobileInput::lookDelta(glm::vec2(0.0f));
plat::DeviceLocal<bool> MobileInput::jumpInput(false);
plat::DeviceLocal<bool> MobileInput::sprintInput(false);
plat::DeviceLocal<bool> MobileInput::inventoryInput(false);
plat::DeviceLocal<bool> MobileInput::interactInput(false);
plat::DeviceLocal<bool> MobileInput::perspectiveInput(false);
plat::DeviceLocal<bool> MobileInput::reloadInput(false);
plat::DeviceLocal<bool> MobileInput::poseInput(false);
plat::DeviceLocal<bool> MobileInput::aimInput(false);
plat::DeviceLocal<bool> MobileInput::primaryActionInput(false);
plat::DeviceLocal<bool> MobileInput::secondaryActionInput(false);

void MobileInput::SetButton(bool& flag, bool value) {
    // A refused write leaves the flag at its previous value; it does not clear it.
    if (ButtonWriteAccepted(value, inputEnabled, uiModeActive())) flag = value;
}

void MobileInput::SetMoveAxis(glm::vec2 axis) {
    moveAxis = axis;
}

// aimInput and inputEnabled keep their values here; ClearAll resets those two as well.
void MobileInput::ResetAll() {
    primaryActionInput = false;
    secondaryActionInput = false;
    jumpInput = false;
    sprintInput = false;
    inventoryInput = false;
    interactInput = false;
    perspectiveInput = false;
    reloadInput = false;
    poseInput = false;
    moveAxis = glm::vec2(0.0f);
    lookDelta = glm::vec2(0.0f);
}

void MobileInput::ClearAll() {
    ResetAll();
    aimInput = false;
    inputEnabled = true;
}

bool MobileInput::uiModeActive() {
    // Asks the canvas on each call and keeps no copy that could go stale.
    return PlayerCanvas::uiModeActive.get();
}
