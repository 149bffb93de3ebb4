/*
 * Registers the zombie zone asset kind: its folder, its id and the fields authors fill in.
 */
#include "game/zombies/ZombieZone.h"

#include "platform/core/registry.h"

PLAT_ASSET_KIND(ZombieZone) {
    kind.folder("ZombieZones")
        .id("name")
        .field("name", &ZombieZone::name)
        .field("zombiePrefab", &ZombieZone::zombiePrefab)
        .field("zombieAttires", &ZombieZone::zombieAttires);
}
