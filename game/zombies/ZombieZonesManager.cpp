/*
 * Builds the list of zones and uses a zone's position in it as its number. On the master client
 * awake also hands the numbers out; afterwards zombies are registered and attires looked up by
 * number. Both lookups check their indexes first, since these can come from a network call.
 */
#include "game/zombies/ZombieZonesManager.h"

#include <string>

#include "game/zombies/ZombieZone.h"
#include "game/zombies/zombieSpawnZone.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"

plat::DeviceLocal<plat::Ref<ZombieZonesManager>> ZombieZonesManager::instance;

void ZombieZonesManager::awake() {
    instance = this;
    allZombieZones.clear();
    for (zombieSpawnZone* zone : engine().findObjectsOfType<zombieSpawnZone>(true))
        allZombieZones.emplace_back(zone);
    if (engine().device().subsystem<plat::net::Client>().isMasterClient()) numberZones();
}

void ZombieZonesManager::numberZones() {
    // The number travels as one byte, so the loop stops at 256: the cast would turn 256 into 0 and
    // make a second zone 0. Zones further on get no number here.
    for (size_t i = 0; i < allZombieZones.size() && i < 256; ++i) {
        if (zombieSpawnZone* zone = allZombieZones[i].get()) {
            zone->setIndex(static_cast<uint8_t>(i));
        }
    }
}

void ZombieZonesManager::setZombieIndex(plat::GameObject* zombie, int indexInZone, int zoneIndex) {
    // A negative zone passes this test and is caught by the next one, through the null zone
    // pointer.
    if (zoneIndex >= static_cast<int>(allZombieZones.size()) ||
        (zoneIndex >= 0 && !allZombieZones[size_t(zoneIndex)])) {
        plat::logError("invalid zone, restart the world");
        return;
    }
    zombieSpawnZone* zone = zoneIndex >= 0 ? allZombieZones[size_t(zoneIndex)].get() : nullptr;
    if (!zone || indexInZone < 0 || indexInZone >= static_cast<int>(zone->allZombies.size())) {
        plat::logError("Assigning zombie in zone failed");
        return;
    }
    zone->allZombies[size_t(indexInZone)] = zombie;
}

plat::media::MaterialPtr ZombieZonesManager::GetMaterialFromZone(int zoneIndex, int attire) {
    if (zoneIndex < 0 || zoneIndex >= static_cast<int>(allZombieZones.size())) return nullptr;
    zombieSpawnZone* zone = allZombieZones[size_t(zoneIndex)].get();
    if (!zone || !zone->zone) return nullptr;
    const auto& attires = zone->zone->zombieAttires;
    if (attire < 0 || attire >= static_cast<int>(attires.size())) return nullptr;
    return attires[size_t(attire)];
}

PLAT_COMPONENT(ZombieZonesManager) {
    type.priority(10);
}
