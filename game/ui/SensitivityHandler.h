#pragma once
// The look sensitivity in force. The first-person look reads `sensitivity`; aiming a gun
// lowers it in step with the narrower field of view and `ResetSensitivity` brings it back.
// Both values come from the settings store when the component starts in the map.
//
// Limits: the value restored is the one loaded at start; a sensitivity changed on the
// settings screen later in the same map visit reaches the look only after the next start.

#include "platform/core/component.h"
#include "platform/core/device.h"

class SensitivityHandler : public plat::Component {
  public:
    static plat::DeviceLocal<float> sensitivity;         // in force; read by the look
    static plat::DeviceLocal<float> defaultSensitivity;  // the settings store's value

    // Back to the value loaded at start (aiming ended, the gun put away).
    static void ResetSensitivity();

    void start() override;
};
