/*
 * Finds the controller before calling Initialize, so a state's override can use z.
 */
#include "game/zombies/ZombieState.h"

#include "game/zombies/ZombieController.h"
#include "platform/core/registry.h"

void ZombieState::awake() {
    z = getComponent<ZombieController>();
    Initialize();
}

PLAT_COMPONENT(ZombieState) {
    type.field("stateName", &ZombieState::stateName);
}
