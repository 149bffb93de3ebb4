// The one list of the game's component types and asset kinds, one line each:
//   PLAT_REGISTER(registry, LayerMasks);
// Each type describes itself in its own source file with PLAT_COMPONENT or PLAT_ASSET_KIND
// (game types live in the global namespace, like this list).
#include "game/registry.h"

void registerGameTypes(plat::Registry& registry) {
    plat::registerPlatformTypes(registry);
    // Game types: none yet.
}

std::shared_ptr<const plat::Registry> buildGameRegistry() {
    return plat::Registry::build(registerGameTypes);
}
