// The map's authored loot: a single-player host fills every loot zone of "BigMap1" at start,
// within each zone's cap, with items of the zone's own table lying on the ground; the holding
// zone stays empty until something is dropped. The shooting range's zone by the spawn holds
// nothing but the catalogue's guns and their magazines.

#include <gtest/gtest.h>

#include <algorithm>

#include "apps/zsurv/single_player.h"
#include "game/common/LayerMasks.h"
#include "game/items/Item.h"
#include "game/items/ItemLootZone.h"
#include "game/items/ItemSpawnZone.h"
#include "game/items/ItemZonesManager.h"
#include "game/items/itemScript.h"
#include "game/items/itemsDatabase.h"
#include "game/registry.h"
#include "platform/core/scene_files.h"
#include "platform/physics/world.h"
#include "tests/support/harness.h"

namespace {

bool inTable(const ItemLootZone& table, const std::string& id) {
    for (const auto* list : {&table.commonItems, &table.uncommonItems, &table.rareItems}) {
        for (const auto& item : *list)
            if (item && item->id == id) return true;
    }
    return false;
}

bool isGunOrMagazine(const Item* item) {
    return dynamic_cast<const GunItem*>(item) || dynamic_cast<const magItem*>(item);
}

// The range's table: only guns and magazines, every gun of the catalogue with a magazine
// that fits it.
void expectRangeTable(const ItemLootZone& table) {
    for (const auto* list : {&table.commonItems, &table.uncommonItems, &table.rareItems}) {
        for (const auto& item : *list) {
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(isGunOrMagazine(item.get())) << item->id;
        }
    }
    int guns = 0;
    for (const ItemPtr& item : itemsDatabase::allItems.get()) {
        auto* gun = dynamic_cast<const GunItem*>(item.get());
        if (!gun) continue;
        ++guns;
        EXPECT_TRUE(inTable(table, gun->id)) << gun->id;
        bool fits = false;
        for (const auto* list : {&table.commonItems, &table.uncommonItems, &table.rareItems}) {
            for (const auto& entry : *list) {
                auto* mag = dynamic_cast<const magItem*>(entry.get());
                fits = fits || (mag && mag->type == gun->magType);
            }
        }
        EXPECT_TRUE(fits) << "no magazine for " << gun->id;
    }
    EXPECT_GT(guns, 0);
}

TEST(LootMap, EveryLootZoneOfTheMapIsFilledWithItsOwnLootOnTheGround) {
    test::DeviceFixture fx;
    plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
    ASSERT_EQ(zsurv::openSinglePlayerWorld(fx.device(), "Loot"), "");
    fx.steps(2);
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Error), 0u);
    ItemZonesManager* manager = ItemZonesManager::instance.get().get();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->holdingZone, nullptr);
    EXPECT_EQ(manager->holdingZone->spawnedCount, 0);
    int filled = 0;
    bool range = false;
    for (const auto& ref : manager->allZones) {
        ItemSpawnZone* zone = ref.get();
        ASSERT_NE(zone, nullptr);
        if (zone->holdingZone) continue;
        const std::string& name = zone->gameObject().name();
        ASSERT_NE(zone->lootZone, nullptr) << name;
        EXPECT_GT(zone->spawnedCount, 0) << name;
        EXPECT_LE(zone->spawnedCount, zone->maxSpawnCount) << name;
        filled += zone->spawnedCount > 0;
        const bool isRange = name == "RangeLoot";
        if (isRange) {
            range = true;
            expectRangeTable(*zone->lootZone);
            // At the range, within a few steps of its training dummy.
            plat::GameObject* dummy = fx.engine().find("TrainingDummy");
            ASSERT_NE(dummy, nullptr);
            EXPECT_LT(glm::distance(zone->transform().position(), dummy->transform().position()),
                      15.0f);
        }
        for (const auto& slot : zone->allItems) {
            plat::GameObject* object = slot.get();
            if (!object) continue;
            auto* item = object->getComponent<itemScript>();
            ASSERT_NE(item, nullptr) << name;
            EXPECT_TRUE(inTable(*zone->lootZone, item->id)) << name << " " << item->id;
            if (isRange) {
                ASSERT_NE(item->item, nullptr);
                EXPECT_TRUE(isGunOrMagazine(item->item->item.get())) << item->id;
            }
            // Snapped: the terrain lies just below the item.
            plat::phys::RaycastHit hit;
            glm::vec3 p = object->transform().position();
            ASSERT_TRUE(plat::phys::World::current().raycast(p + glm::vec3(0, 0.5f, 0), {0, -1, 0},
                                                             hit, 2.0f,
                                                             LayerMasks::terrainOnly.get().bits))
                << name << " " << item->id << " at " << p.x << " " << p.y << " " << p.z;
            EXPECT_NEAR(p.y, hit.point.y + 0.1f, 0.05f) << name;
        }
    }
    EXPECT_TRUE(range);
    EXPECT_GE(filled, 5);  // the town, the forest, the road, the coast and the range
}

}  // namespace
