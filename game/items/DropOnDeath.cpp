#include "game/items/DropOnDeath.h"

#include <vector>

#include "game/items/ItemLootZone.h"
#include "game/items/ItemZonesManager.h"
#include "game/items/itemsDatabase.h"
#include "game/zombies/ZombieController.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"

// Subscribed when the zombie is made, before its zone subscribes: the zone's handler
// destroys the zombie, and a destroyed component's handlers are not called any more.
void DropOnDeath::awake() {
    pv = getComponent<plat::net::NetworkView>();
    if (auto* zombie = getComponent<ZombieController>()) {
        zombie->onDeath.subscribe(this, &DropOnDeath::DropItems);
    } else {
        plat::logError(describe() + ": variable not assigned!");
    }
}

void DropOnDeath::DropItems(uint8_t, uint8_t) {
    // The zombie's owner, the host, makes the loot; the other copies only see it.
    if (!pv || !pv->isMine()) return;
    const ItemLootZone* pool = dropPool.get();
    if (!pool) {
        plat::logError("couldn't drop item");
        return;
    }
    const plat::Transform& t = transform();
    glm::vec3 origin = t.position() + t.forward() * 2.0f + t.up() * 2.0f;
    const std::pair<const std::vector<std::shared_ptr<Item>>*, int> drops[] = {
        {&pool->commonItems, commonItems},
        {&pool->uncommonItems, uncommonItems},
        {&pool->rareItems, rareItems},
    };
    ItemZonesManager* zones = ItemZonesManager::instance.get().get();
    for (const auto& [list, count] : drops) {
        for (int i = 0; i < count; ++i) {
            if (list->empty()) {
                // An empty list that should give something ends this zombie's drops.
                plat::logError("couldn't drop item");
                return;
            }
            const auto& definition =
                (*list)[size_t(plat::Random::Range(0, static_cast<int>(list->size())))];
            if (!definition) {
                plat::logError("couldn't drop item");
                return;
            }
            ItemInstancePtr item = itemsDatabase::ConstructItemInstance(definition);
            float u = plat::Random::Range(-1.5f, 1.5f);
            float v = plat::Random::Range(-1.5f, 1.5f);
            glm::vec3 at = origin + t.forward() * u + t.right() * v;
            // The holding zone's ground snap puts it on the ground.
            if (zones) zones->addItemToHolding(item, at);
        }
    }
}

PLAT_COMPONENT(DropOnDeath) {
    type.field("dropPool", &DropOnDeath::dropPool)
        .field("commonItems", &DropOnDeath::commonItems)
        .field("uncommonItems", &DropOnDeath::uncommonItems)
        .field("rareItems", &DropOnDeath::rareItems);
}
