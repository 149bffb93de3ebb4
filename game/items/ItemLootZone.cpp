/*
 * Ties the loot table's authored fields to its members, with each table identified by its name
 * field.
 */
#include "game/items/ItemLootZone.h"

#include "platform/core/registry.h"

PLAT_ASSET_KIND(ItemLootZone) {
    kind.folder("LootZones")
        .id("name")
        .field("name", &ItemLootZone::name)
        .field("commonItems", &ItemLootZone::commonItems)
        .field("uncommonItems", &ItemLootZone::uncommonItems)
        .field("rareItems", &ItemLootZone::rareItems);
}
