#pragma once
// A small map for the zombie tests ("ZombieYard"): a flat 120 m floor on the ground layer
// with its navigation mesh, the HUD, the player registry, one spawn marker, the zones
// manager and the zones a test asks for (scene views with fixed ids, so every device has
// them), the catalogue and a holding zone for the dead zombies' loot, plus the authored
// zombie templates and player body of the project's assets.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/common/LayerMasks.h"
#include "game/common/PlayerInstancesManager.h"
#include "game/hosting/OfflineMode.h"
#include "game/items/ItemSpawnZone.h"
#include "game/items/ItemZonesManager.h"
#include "game/items/itemsDatabase.h"
#include "game/player/PlayerController.h"
#include "game/registry.h"
#include "game/zombies/ZombieController.h"
#include "game/zombies/ZombieZone.h"
#include "game/zombies/ZombieZonesManager.h"
#include "game/zombies/zombieNetworkManager.h"
#include "game/zombies/zombieSpawnZone.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/navigation/map_navigation.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"
#include "platform/physics/collider.h"
#include "tests/game/common/scene_parts.h"
#include "tests/game/player/body_spawn.h"
#include "tests/support/harness.h"

namespace zombie_test {

constexpr int kGroundLayer = 12;
constexpr int kPlayerLayer = 11;

struct ZoneSpec {
    glm::vec3 at{0.0f};
    int maxZombies = 2;
    float spawnChance = 25.0f;  // 2 places at 25 %: aims at none, so tests spawn by hand
    std::string kind = "Town";
};

inline std::shared_ptr<const plat::Registry> registry() {
    static const std::shared_ptr<const plat::Registry> r = buildGameRegistry();
    return r;
}

inline void buildMap(plat::Engine& e, const std::vector<ZoneSpec>& zones) {
    auto* nav = e.createObject("Navigation")->addComponent<plat::nav::MapNavigation>();
    nav->setWalkableLayers({1u << kGroundLayer});
    plat::GameObject* ground = e.createObject("Ground");
    ground->setLayer(kGroundLayer);
    ground->setStatic(true);
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<plat::phys::BoxCollider>()->setSize({120, 1, 120});
    e.instantiate("HUD");
    e.createObject("Players")->addComponent<PlayerInstancesManager>();
    scene_parts::addSpawnMarker(e, {50, 0, 50});
    auto& assets = e.device().subsystem<plat::AssetCatalogue>();
    for (size_t i = 0; i < zones.size(); ++i) {
        plat::GameObject* z = e.createObject("Zone" + std::to_string(i));
        z->transform().setPosition(zones[i].at);
        z->addComponent<plat::net::NetworkView>(plat::net::ViewId(500 + i));
        auto* zone = z->addComponent<zombieSpawnZone>();
        zone->maxZombies = zones[i].maxZombies;
        zone->spawnChance = zones[i].spawnChance;
        zone->zone =
            std::dynamic_pointer_cast<ZombieZone>(assets.find("ZombieZones", zones[i].kind));
    }
    e.createObject("ZombieZones")->addComponent<ZombieZonesManager>();
    // Where dead zombies' loot goes.
    e.createObject("Items")->addComponent<itemsDatabase>();
    plat::GameObject* loot = e.createObject("LootZones");
    loot->addComponent<ItemZonesManager>();
    plat::GameObject* holding = e.createObject("Holding", loot);
    holding->addComponent<plat::net::NetworkView>(plat::net::ViewId(600));
    auto* zone = holding->addComponent<ItemSpawnZone>();
    zone->maxItems = 32;
    zone->holdingZone = true;
}

inline ItemSpawnZone* holdingOn(plat::Device& device) {
    plat::DeviceScope scope(device);
    ItemZonesManager* zones = ItemZonesManager::instance.get().get();
    return zones ? zones->holdingZone.get() : nullptr;
}

// Gives a device the game's types, the project's assets and the map with these zones.
inline void prepare(plat::Device& device, std::vector<ZoneSpec> zones = {ZoneSpec{}}) {
    plat::useAuthoredData(device, registry(), plat::defaultAssetsRoot());
    device.engine().registerScene("ZombieYard", [zones](plat::Engine& e) { buildMap(e, zones); });
}

inline zombieSpawnZone* zoneOn(plat::Device& device, size_t i) {
    plat::DeviceScope scope(device);
    ZombieZonesManager* zones = ZombieZonesManager::instance.get().get();
    if (!zones || i >= zones->allZombieZones.size()) return nullptr;
    return zones->allZombieZones[i].get();
}

using body_test::spawnBody;

// A single-player world of up to four players with the yard loaded and started.
inline void openOfflineYard(test::DeviceFixture& fx) {
    auto& client = fx.device().subsystem<plat::net::Client>();
    client.setOfflineMode(true);
    OfflineMode::offline = true;
    plat::net::RoomOptions o;
    o.maxPlayers = 4;
    client.createRoom("world", o);
    fx.steps(2);
    fx.engine().loadScene("ZombieYard");
    fx.steps(2);
}

}  // namespace zombie_test
