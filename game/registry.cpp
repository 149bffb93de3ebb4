// The one list of the game's component types and asset kinds, one line each:
//   PLAT_REGISTER(registry, LayerMasks);
// Each type describes itself in its own source file with PLAT_COMPONENT or PLAT_ASSET_KIND
// (game types live in the global namespace, like this list).
#include "game/registry.h"

#include "game/common/CustomEventsHandler.h"
#include "game/common/DevConsole.h"
#include "game/common/ErrorLogger.h"
#include "game/common/InstanceIdsManager.h"
#include "game/common/LayerMasks.h"
#include "game/common/PlayerInstancesManager.h"
#include "game/common/SpawnPoints.h"
#include "game/player/AnimationManager.h"
#include "game/player/PoseManager.h"

void registerGameTypes(plat::Registry& registry) {
    plat::registerPlatformTypes(registry);
    PLAT_REGISTER(registry, LayerMasks);
    PLAT_REGISTER(registry, CustomEventsHandler);
    PLAT_REGISTER(registry, SpawnPoints);
    PLAT_REGISTER(registry, DevConsole);
    PLAT_REGISTER(registry, ErrorLogger);
    PLAT_REGISTER(registry, InstanceIdsManager);
    PLAT_REGISTER(registry, PlayerInstancesManager);
    PLAT_REGISTER(registry, AnimationManager);
    PLAT_REGISTER(registry, PoseManager);
}

std::shared_ptr<const plat::Registry> buildGameRegistry() {
    return plat::Registry::build(registerGameTypes);
}
