#pragma once
// The touch input state of one device: every on-screen control writes here and every
// gameplay reader polls it once a frame. Button flags are held (sprint, primary action),
// a pulse (jump, cleared by the movement while airborne) or one-shot (cleared by their
// reader). Presses are dropped while input is disabled (chat typing) or a screen is open;
// releases always land, so a held control never sticks under a screen that opened over it.

#include <glm/vec2.hpp>

#include "platform/core/device.h"

class MobileInput {
  public:
    MobileInput() = delete;

    static plat::DeviceLocal<bool> inputEnabled;
    // x right, y forward; of length 1 or exactly zero.
    static plat::DeviceLocal<glm::vec2> moveAxis;
    // This frame's finger movement on the look area, pixels x 10, y negated.
    static plat::DeviceLocal<glm::vec2> lookDelta;
    static plat::DeviceLocal<bool> jumpInput;
    static plat::DeviceLocal<bool> sprintInput;
    static plat::DeviceLocal<bool> inventoryInput;
    static plat::DeviceLocal<bool> interactInput;
    static plat::DeviceLocal<bool> perspectiveInput;
    static plat::DeviceLocal<bool> reloadInput;
    static plat::DeviceLocal<bool> poseInput;
    static plat::DeviceLocal<bool> aimInput;
    static plat::DeviceLocal<bool> primaryActionInput;
    static plat::DeviceLocal<bool> secondaryActionInput;

    // A control's write: a press lands only while input is enabled and no screen is open;
    // a release always lands.
    static void SetButton(bool& flag, bool value);
    // The rule SetButton applies, given the two gates.
    static bool ButtonWriteAccepted(bool value, bool inputEnabled, bool screenOpen) {
        return !value || (inputEnabled && !screenOpen);
    }
    static void SetMoveAxis(glm::vec2 axis);
    // At death: every flag but a pending aim press, the axis and the look.
    static void ResetAll();
    // When the map's controls are made: everything back to its first state, aim included,
    // so nothing pressed during an earlier visit carries over.
    static void ClearAll();

    // Whether a screen is open over the game (the HUD's open-screen registry).
    static bool uiModeActive();
};
