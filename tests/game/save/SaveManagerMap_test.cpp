// The save manager in the authored map: it starts before every other map component, so the
// loot that the host's zones make at their start already draws its ids from the restored
// world's counter.

#include <gtest/gtest.h>

#include "apps/zsurv/single_player.h"
#include "game/common/InstanceIdsManager.h"
#include "game/items/ItemSpawnZone.h"
#include "game/items/ItemZonesManager.h"
#include "game/items/itemScript.h"
#include "game/registry.h"
#include "game/save/SaveData.h"
#include "game/save/SerializationManager.h"
#include "platform/core/scene_files.h"
#include "tests/support/harness.h"

namespace {

TEST(SaveManagerMap, TheMapsLootDrawsItsIdsFromTheRestoredCounter) {
    test::DeviceFixture fx;
    plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
    auto world = std::make_shared<SaveData>();
    world->saveName = "Stock";
    world->serverData->multiplayer = false;
    world->serverData->itemInstanceId = 5000;
    ASSERT_TRUE(SerializationManager::save("Stock", world));
    ASSERT_EQ(zsurv::openSinglePlayerWorld(fx.device(), "Stock"), "");
    fx.steps(2);
    ItemZonesManager* zones = ItemZonesManager::instance.get().get();
    ASSERT_NE(zones, nullptr);
    int items = 0;
    for (const auto& ref : zones->allZones) {
        ItemSpawnZone* zone = ref.get();
        if (!zone) continue;
        for (const auto& slot : zone->allItems) {
            auto* item = slot.get() ? slot->getComponent<itemScript>() : nullptr;
            if (!item || !item->item) continue;
            ++items;
            EXPECT_GE(item->item->instanceId, 5000) << zone->gameObject().name();
        }
    }
    EXPECT_GT(items, 0);
    EXPECT_GT(InstanceIdsManager::instance_id.get(), 5000 + items - 1);
}

}  // namespace
