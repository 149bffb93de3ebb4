/*
 * Gathers the loot zones at start, has the host refill them on a timer and passes dropped items to
 * the holding zone. collectZones must run before the other calls, since they work on the list and
 * the holding zone it finds.
 */
#include "game/items/ItemZonesManager.h"

#include "game/items/ItemSpawnZone.h"
#include "game/ui/GameSettings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/net/client.h"

plat::DeviceLocal<plat::Ref<ItemZonesManager>> ItemZonesManager::instance;

void ItemZonesManager::awake() {
    instance = this;
    // The setting is read once here, so a later change does not alter a running timer.
    respawnMinutes = GameSettings::itemSpawnInterval.get();
}

bool ItemZonesManager::isHost() const {
    return engine().device().subsystem<plat::net::Client>().isMasterClient();
}

void ItemZonesManager::start() {
    collectZones();
}

void ItemZonesManager::collectZones() {
    allZones.clear();
    holdingZone = nullptr;
    for (ItemSpawnZone* zone : engine().findObjectsOfType<ItemSpawnZone>(true))
        allZones.emplace_back(zone);
    bool host = isHost();
    for (size_t i = 0; i < allZones.size(); ++i) {
        ItemSpawnZone* zone = allZones[i].get();
        // The number sent is the zone's position in the host's list.
        if (host) zone->setIndex(static_cast<int>(i));
        // If several zones are marked as holding, the last one found is used.
        if (zone->holdingZone) holdingZone = zone;
    }
}

void ItemZonesManager::update() {
    if (!isHost()) return;
    respawnTimer += plat::Time::deltaTime();
    // The interval is in minutes and the timer in seconds, so 10 minutes fires at 600.
    if (respawnTimer >= respawnMinutes * 60.0f) {
        respawnTimer = 0.0f;
        respawnAllZones();
    }
}

void ItemZonesManager::respawnAllZones() {
    for (const auto& ref : allZones) {
        if (ItemSpawnZone* zone = ref.get()) zone->respawnItems();
    }
}

void ItemZonesManager::addItemToHolding(ItemInstancePtr item, glm::vec3 position) {
    ItemSpawnZone* zone = holdingZone.get();
    // With no holding zone the item is dropped without a message.
    if (!item || !zone) return;
    zone->addItem(std::move(item), position);
}

void ItemZonesManager::setItemIndex(plat::GameObject* object, int slot, int zone) {
    if (zone < 0 || zone >= static_cast<int>(allZones.size()) || !allZones[size_t(zone)]) {
        plat::logError("invalid zone, restart the world");
        return;
    }
    ItemSpawnZone* target = allZones[size_t(zone)].get();
    if (slot < 0 || slot >= static_cast<int>(target->allItems.size())) {
        plat::logError("Assigning item in zone failed");
        return;
    }
    // Only the reference is replaced: spawnedCount and any object already in the slot are left as
    // they were.
    target->allItems[size_t(slot)] = object;
}

PLAT_COMPONENT(ItemZonesManager) {}
