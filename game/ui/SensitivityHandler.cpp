/*
 * Keeps a working look sensitivity beside the loaded one, so that the first can be restored from
 * the second.
 */
#include "game/ui/SensitivityHandler.h"

#include "game/ui/GameSettings.h"
#include "platform/core/registry.h"

// Both stay 0 until start runs, so an earlier reset yields 0.
plat::DeviceLocal<float> SensitivityHandler::sensitivity(0.0f);
plat::DeviceLocal<float> SensitivityHandler::defaultSensitivity(0.0f);

void SensitivityHandler::ResetSensitivity() {
    sensitivity = defaultSensitivity.get();
}

void SensitivityHandler::start() {
    defaultSensitivity = GameSettings::sensitivity.get();
    sensitivity = defaultSensitivity.get();
}

PLAT_COMPONENT(SensitivityHandler) {}
