#pragma once
// A small map for the loot tests ("LootYard"): a flat floor on the ground layer (the scenery
// that world items snap to), the map's layer masks, the catalogue and the inventory, the HUD,
// the player registry, a spawn marker, and the loot zones a test asks for under the zones
// manager, as scene views with fixed ids so every device has them. Zones draw from a small
// test table: common knife, uncommon bat, rare pistol.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/common/LayerMasks.h"
#include "game/common/PlayerInstancesManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/ItemLootZone.h"
#include "game/items/ItemSpawnZone.h"
#include "game/items/ItemZonesManager.h"
#include "game/items/itemScript.h"
#include "game/items/itemsDatabase.h"
#include "game/registry.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"
#include "platform/physics/collider.h"
#include "tests/game/common/scene_parts.h"
#include "tests/support/harness.h"

namespace loot_test {

constexpr int kGroundLayer = 12;
constexpr int kItemLayer = 9;
constexpr float kItemHeight = 0.1f;  // above the floor once snapped

struct ZoneSpec {
    std::string name = "Zone";
    glm::vec3 at{0.0f, 1.0f, 0.0f};
    int maxItems = 9;
    float spawnChance = 100.0f;
    glm::vec2 spacing{5.0f, 5.0f};
    float maxRandomOffset = 0.0f;
    bool holding = false;
    bool table = true;
    bool emptyRare = false;  // the table's rare list is empty
    bool noView = false;     // a zone object without its network view
    float commonChance = 60.0f;
    float uncommonChance = 30.0f;
};

inline std::shared_ptr<const plat::Registry> registry() {
    static const std::shared_ptr<const plat::Registry> r = buildGameRegistry();
    return r;
}

inline std::shared_ptr<ItemLootZone> testTable(plat::Engine& e) {
    auto& assets = e.device().subsystem<plat::AssetCatalogue>();
    auto item = [&](const char* id) {
        return std::dynamic_pointer_cast<Item>(assets.find("Items", id));
    };
    auto table = std::make_shared<ItemLootZone>();
    table->name = "Test";
    table->commonItems = {item("knife")};
    table->uncommonItems = {item("bat")};
    table->rareItems = {item("pistol")};
    return table;
}

inline void buildMap(plat::Engine& e, const std::vector<ZoneSpec>& zones) {
    plat::GameObject* ground = e.createObject("Ground");
    ground->setLayer(kGroundLayer);
    ground->setStatic(true);
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<plat::phys::BoxCollider>()->setSize({200, 1, 200});
    auto* masks = e.createObject("LayerMasks")->addComponent<LayerMasks>();
    masks->staticStuffMask_serialized.bits = 1u << kGroundLayer;
    masks->shootLayer_serialized.bits = (1u << kGroundLayer) | (1u << kItemLayer);
    LayerMasks::staticStuffMask = masks->staticStuffMask_serialized;
    LayerMasks::shootLayerMask = masks->shootLayer_serialized;
    e.instantiate("HUD");
    e.createObject("Players")->addComponent<PlayerInstancesManager>();
    scene_parts::addSpawnMarker(e, {0, 0, 0});
    e.createObject("Items")->addComponent<itemsDatabase>();
    e.createObject("Inventory")->addComponent<InventoryManager>();
    plat::GameObject* manager = e.createObject("LootZones");
    manager->addComponent<ItemZonesManager>();
    std::shared_ptr<ItemLootZone> table = testTable(e);
    for (size_t i = 0; i < zones.size(); ++i) {
        const ZoneSpec& s = zones[i];
        plat::GameObject* z = e.createObject(s.name, manager);
        z->transform().setPosition(s.at);
        if (!s.noView) z->addComponent<plat::net::NetworkView>(plat::net::ViewId(700 + i));
        if (s.noView) {
            z->addComponent<ItemSpawnZone>();
            continue;
        }
        auto* zone = z->addComponent<ItemSpawnZone>();
        zone->maxItems = s.maxItems;
        zone->spawnChance = s.spawnChance;
        zone->spacing = s.spacing;
        zone->maxRandomOffset = s.maxRandomOffset;
        zone->holdingZone = s.holding;
        zone->commonChance = s.commonChance;
        zone->uncommonChance = s.uncommonChance;
        if (s.table && !s.emptyRare) zone->lootZone = table;
        if (s.table && s.emptyRare) {
            auto noRare = std::make_shared<ItemLootZone>();
            noRare->commonItems = table->commonItems;
            noRare->uncommonItems = table->uncommonItems;
            zone->lootZone = noRare;
        }
    }
}

// Gives a device the game's types, the project's assets and the yard with these zones.
inline void prepare(plat::Device& device, std::vector<ZoneSpec> zones) {
    plat::useAuthoredData(device, registry(), plat::defaultAssetsRoot());
    device.engine().registerScene("LootYard", [zones](plat::Engine& e) { buildMap(e, zones); });
}

// A single-player world with the yard loaded and started; false when the yard does not load.
inline bool openOfflineYard(test::DeviceFixture& fx) {
    fx.device().subsystem<plat::net::Client>().setOfflineMode(true);
    fx.device().subsystem<plat::net::Client>().createRoom("world", {});
    fx.steps(2);
    if (!fx.engine().loadScene("LootYard")) return false;
    fx.steps(2);
    return true;
}

// The zone named `name` on a device.
inline ItemSpawnZone* zoneOn(plat::Device& device, const std::string& name) {
    plat::DeviceScope scope(device);
    ItemZonesManager* manager = ItemZonesManager::instance.get().get();
    if (!manager) return nullptr;
    for (const auto& ref : manager->allZones) {
        if (ItemSpawnZone* zone = ref.get(); zone && zone->gameObject().name() == name) return zone;
    }
    return nullptr;
}

// What a zone shows in each slot: the instance id of its world item, or -1.
inline std::vector<int> idsIn(const ItemSpawnZone& zone) {
    std::vector<int> ids;
    for (const auto& slot : zone.allItems) {
        plat::GameObject* object = slot.get();
        itemScript* script = object ? object->getComponent<itemScript>() : nullptr;
        ids.push_back(script && script->item ? script->item->instanceId : -1);
    }
    return ids;
}

inline itemScript* itemIn(const ItemSpawnZone& zone, int slot) {
    plat::GameObject* object = zone.allItems[size_t(slot)].get();
    return object ? object->getComponent<itemScript>() : nullptr;
}

// World items that exist on the device (active, tagged "Item").
inline size_t worldItems(plat::Device& device) {
    plat::DeviceScope scope(device);
    return device.engine().findObjectsOfType<itemScript>().size();
}

}  // namespace loot_test
