/*
 * Loads the real item definitions and crafting recipes and checks them as a set, so that an edit
 * to the data cannot quietly leave part of the game without content. One pass sorts the items by
 * concrete class and gathers the enum values found into sets, whose sizes are then compared with
 * the expected coverage; a second pass looks into the recipes. Removing the last item of a kind
 * therefore fails here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/items/CraftingRecipe.h"
#include "game/items/itemsDatabase.h"
#include "game/registry.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/log.h"
#include "platform/core/scene_files.h"
#include "tests/support/harness.h"

namespace {

// The catalogue that ships with the game loads cleanly and has what play needs of it.
TEST(ShippedCatalogue, LoadsWithoutAWarningAndCoversEveryKindAndSlot) {
    test::DeviceFixture fx;
    plat::useAuthoredData(fx.device(), buildGameRegistry());
    itemsDatabase::loadItems();
    auto recipes = fx.device().subsystem<plat::AssetCatalogue>().load<Crafting::CraftingRecipe>(
        "CraftingRecipes");
    // Counted after both loads and before the passes, so a bad definition or recipe shows up as a
    // logged line.
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning), 0u);
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Error), 0u);

    std::set<std::string> kinds, ids;
    std::set<int> fireModes, magTypes, magazines, meleeTypes, slots, cures;
    bool speedBoost = false, storage = false, armouredVest = false, unequippable = false;
    for (const ItemPtr& item : itemsDatabase::allItems.get()) {
        // insert reports false for an id that is already in the set, which exposes duplicates.
        EXPECT_TRUE(ids.insert(item->id).second) << "two definitions named " << item->id;
        kinds.insert(item->kindName());
        unequippable |= item->unequippable;
        if (auto* g = dynamic_cast<const GunItem*>(item.get())) {
            fireModes.insert(static_cast<int>(g->fireMode));
            magTypes.insert(static_cast<int>(g->magType));
        } else if (auto* m = dynamic_cast<const MeleeItem*>(item.get())) {
            meleeTypes.insert(static_cast<int>(m->type));
        } else if (auto* mag = dynamic_cast<const magItem*>(item.get())) {
            magazines.insert(static_cast<int>(mag->type));
        } else if (auto* c = dynamic_cast<const ClothingItem*>(item.get())) {
            slots.insert(static_cast<int>(c->type));
            // One item must meet both conditions: a backpack without slots does not count.
            storage |= c->type == ClothingType::backpack && c->storageSlots() > 0;
            armouredVest |= c->type == ClothingType::vest && c->armour > 0;
        }
        // The medicine and food checks stand outside the chain above, so an item that belongs to
        // both classes is counted in each.
        if (auto* med = dynamic_cast<const MedicineItem*>(item.get()); med && med->cures)
            cures.insert(static_cast<int>(med->effectCured));
        if (auto* food = dynamic_cast<const ConsumableItem*>(item.get()))
            speedBoost |= food->hasEffect && food->effect == EffectType::speed_boost;
    }
    // These sizes are exact, so a newly added kind or slot needs its number raised here.
    EXPECT_EQ(kinds.size(), 13u);
    EXPECT_EQ(fireModes.size(), 3u);
    EXPECT_EQ(magTypes.size(), 4u);
    // Equality works both ways: a magazine type that no gun takes fails as well.
    EXPECT_EQ(magazines, magTypes);  // every gun has its magazine
    EXPECT_EQ(meleeTypes.size(), 3u);
    EXPECT_EQ(slots.size(), 6u);
    EXPECT_EQ(cures, (std::set<int>{3, 4, 5, 6}));  // nausea, fever, virus, broken bone
    EXPECT_TRUE(speedBoost && storage && armouredVest && unequippable);

    // A lower bound, so recipes can be added freely.
    ASSERT_GE(recipes.size(), 12u);
    bool tool = false, twoResults = false;
    for (const auto& r : recipes) {
        for (const auto& i : r->ingredientList) {
            EXPECT_NE(i.item, nullptr);
            // An ingredient that is not consumed is a tool, and at least one recipe must have one.
            tool |= !i.consume;
        }
        for (const auto& out : r->resultItems)
            EXPECT_NE(out.item, nullptr);
        twoResults |= r->resultItems.size() >= 2;
    }
    EXPECT_TRUE(tool && twoResults);
}

}  // namespace
