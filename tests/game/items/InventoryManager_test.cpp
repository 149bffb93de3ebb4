/*
 * Checks that whatever depends on the inventory's item list stays in step with it: the counts per
 * definition, the slot widgets, the height of the scrolled content, the minimap and the saved
 * records. The tests call the InventoryManager of a freshly loaded scene directly or through its
 * slot widgets, then compare the list with what the widgets show and what subscribers to its
 * events were told. Several of them depend on order, such as a drop being announced while the item
 * is still listed. Refused operations are checked as closely as successful ones, since they must
 * leave list and counts as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/common/InstanceIdsManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemSlotScript.h"
#include "game/items/itemsDatabase.h"
#include "game/registry.h"
#include "game/save/PlayerProfile.h"
#include "game/ui/MinimapScript.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_files.h"
#include "tests/support/harness.h"

namespace {

using plat::Value;
using plat::ValueArray;

// The inventory of the fixture scene: 10 slots from the start, slot widgets from the
// "InventorySlot" prefab under Inventory/Content, and the small fixture catalogue.
class Inventory : public ::testing::Test {
  protected:
    // The registry and the fixture data must be in place before the scene is loaded from them. One
    // frame then runs, so the tests start from a scene that has had its first update.
    Inventory() {
        plat::useAuthoredData(fx.device(), buildGameRegistry(), ZSURV_ITEMS_FIXTURES);
        fx.engine().loadScene("Inventory");
        fx.step();
        inv = InventoryManager::instance->get();
    }
    // Builds a separate instance at each call and lists it nowhere, so a test can also use it as a
    // worn item or as one that was refused.
    ItemInstancePtr make(const std::string& id) {
        return itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id));
    }
    // The pointer owns nothing; it relies on the items database keeping the definition.
    const Item* def(const std::string& id) { return itemsDatabase::getItemById(id).get(); }
    // A failed ASSERT here leaves only this helper, not the calling test, which goes on with fewer
    // items.
    void fill(const std::string& id, int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(inv->addItem(make(id)));
    }
    // A widget that has been taken away stays until the end of the frame, so those pending
    // destruction are left out. That lets a test check the number right after the space shrinks.
    int liveSlots() {
        int n = 0;
        for (auto& s : inv->slots())
            if (s && !s->destroyPending()) ++n;
        return n;
    }
    float contentHeight() { return inv->inventoryContent->sizeDelta.y; }

    test::DeviceFixture fx;
    InventoryManager* inv = nullptr;
};

TEST_F(Inventory, StartsHiddenWithOneClearedWidgetPerSlotAndEveryCountAtZero) {
    ASSERT_NE(inv, nullptr);
    EXPECT_FALSE(inv->inventoryActive);
    EXPECT_FALSE(inv->inventoryUICanvas->enabled());
    EXPECT_EQ(inv->inventorySpace, 10);
    EXPECT_EQ(liveSlots(), 10);
    EXPECT_EQ(inv->itemCounts.size(), 18u);
    EXPECT_EQ(inv->GetItemCount(def("wood")), 0);
    // An index of -1 marks a widget that shows no item.
    for (auto& s : inv->slots())
        EXPECT_EQ(s->slotIndex, -1);
    // 915 for the ten rows plus 210 makes 1125.
    EXPECT_FLOAT_EQ(contentHeight(), 10 * 91.5f + 210);
}

TEST_F(Inventory, AddsUpToItsSpaceThenRefusesWithTheNotice) {
    EXPECT_FALSE(inv->addItem(nullptr));
    EXPECT_TRUE(fx.device().log().contains(
        "Couldn't add item to inventory. Item reference was lost on the way"));
    // Nine pieces of wood and the pistol fill the ten slots exactly, so the next item is the first
    // to be refused.
    fill("wood", 9);
    ASSERT_TRUE(inv->addItem(make("pistol")));
    EXPECT_EQ(inv->GetItemCount(def("wood")), 9);
    auto extra = make("wood");
    EXPECT_FALSE(inv->addItem(extra));
    EXPECT_EQ(inv->inventoryItems.size(), 10u);
    EXPECT_EQ(inv->GetItemCount(def("wood")), 9);

    // The widgets show the list: the gun's slot its rounds, the others no count.
    const itemSlotScript& gunSlot = *inv->slots()[9];
    EXPECT_EQ(gunSlot.slotIndex, 9);
    EXPECT_EQ(gunSlot.itemName->text, "Pistol");
    EXPECT_TRUE(gunSlot.numberBox->gameObject().activeSelf());
    // The cast is to a reference, so it throws if the tenth item is not a gun, instead of giving a
    // null to read from.
    EXPECT_EQ(gunSlot.numberBox->text,
              std::to_string(dynamic_cast<GunInstance&>(*inv->inventoryItems[9]).ammo));
    EXPECT_FALSE(inv->slots()[0]->numberBox->gameObject().activeSelf());

    EXPECT_EQ(inv->getItemByIndex(-1), nullptr);
    // With ten items listed, 10 is the first index past the end.
    EXPECT_EQ(inv->getItemByIndex(10), nullptr);
    EXPECT_EQ(inv->getItemByIndex(9), inv->inventoryItems[9]);
}

TEST_F(Inventory, RemovingAndDroppingKeepCountsAndRaiseTheDropFirst) {
    fill("wood", 2);
    auto pistol = make("pistol");
    inv->addItem(pistol);
    std::vector<std::string> dropped;
    std::vector<bool> stillListed;
    inv->OnItemDropped.subscribe([&](ItemInstancePtr item) {
        dropped.push_back(item->item->id);
        // Records whether the item can still be found in the list while the handler runs.
        // Subscribers may rely on that, so the removal has to come after the event.
        stillListed.push_back(inv->indexOf(item.get()) >= 0);
    });
    inv->DropItem(7);  // outside the list: nothing
    inv->DropItem(nullptr);
    EXPECT_TRUE(dropped.empty());
    inv->DropItem(2);
    EXPECT_EQ(dropped, std::vector<std::string>{"pistol"});
    EXPECT_EQ(stillListed, std::vector<bool>{true});
    EXPECT_EQ(inv->inventoryItems.size(), 2u);

    // An item that is not listed (clothing being taken off) is dropped all the same.
    inv->DropItem(make("backpack"));
    EXPECT_EQ(dropped.back(), "backpack");
    EXPECT_EQ(inv->inventoryItems.size(), 2u);

    inv->removeItem(nullptr);
    EXPECT_TRUE(fx.device().log().contains(
        "Couldn't remove item from inventory. Item reference was lost on the way"));
    dropped.clear();
    inv->addItem(make("apple"));
    inv->DropAllItems();
    // Dropping everything goes through the list from the front, with one event per item.
    EXPECT_EQ(dropped, (std::vector<std::string>{"wood", "wood", "apple"}));
    EXPECT_TRUE(inv->inventoryItems.empty());
    EXPECT_EQ(inv->GetItemCount(def("wood")), 0);
    inv->DropAllItems();  // empty: nothing
    EXPECT_EQ(dropped.size(), 3u);
}

TEST_F(Inventory, AMapInTheInventoryKeepsTheMinimapOn) {
    auto* minimap = fx.engine().findObjectOfType<MinimapScript>();
    ASSERT_NE(minimap, nullptr);
    inv->addItem(make("wood"));
    EXPECT_FALSE(minimap->active);
    auto map = make("map");
    inv->addItem(map);
    EXPECT_TRUE(minimap->active);
    inv->addItem(make("map"));
    // Two maps were listed and one remains, so removing a map must not switch the minimap off by
    // itself; only losing the last one does.
    inv->removeItem(map);  // another map is left
    EXPECT_TRUE(minimap->active);
    inv->DropAllItems();
    EXPECT_FALSE(minimap->active);
}

TEST_F(Inventory, WornStorageGrowsAndShrinksTheSpace) {
    auto backpack = make("backpack");
    // The backpack is passed as worn and is not in the item list. It adds 4 to the basic 10 slots.
    inv->updateSpace({nullptr, nullptr, nullptr, nullptr, backpack, nullptr});
    EXPECT_EQ(inv->inventorySpace, 14);
    EXPECT_EQ(liveSlots(), 14);
    // 14 rows of 91.5 are 1281, and 210 more makes 1491.
    EXPECT_FLOAT_EQ(contentHeight(), 1491.0f);

    fill("wood", 12);
    // The ids repeat the list positions, so the events below show which index was dropped and in
    // what order.
    inv->inventoryItems[11]->instanceId = 111;
    inv->inventoryItems[10]->instanceId = 110;
    std::vector<int> dropped;
    inv->OnItemDropped.subscribe(
        [&](ItemInstancePtr item) { dropped.push_back(item->instanceId); });
    // Taking the backpack off leaves 12 items for 10 slots, so indexes 11 and 10 must go. Starting
    // from the end keeps the positions of the remaining items unchanged.
    inv->updateSpace({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    EXPECT_EQ(dropped, (std::vector<int>{111, 110}));  // highest index first
    EXPECT_EQ(inv->inventorySpace, 10);
    EXPECT_EQ(liveSlots(), 10);
    EXPECT_EQ(inv->inventoryItems.size(), 10u);
    // The four surplus widgets remain children of the content until the frame ends, so the child
    // count is right only after a step.
    fx.step();
    EXPECT_EQ(inv->inventoryContent->gameObject().children().size(), 10u);
}

TEST_F(Inventory, EquippingRaisesTheEventUnlessTheItemCannotBeEquipped) {
    std::vector<ItemInstancePtr> equipped;
    inv->equipItem(0);  // nobody listens and nothing is there
    inv->onItemEquip.subscribe([&](ItemInstancePtr item) { equipped.push_back(item); });
    auto stone = make("stone");
    inv->addItem(stone);
    inv->addItem(make("knife"));
    inv->equipItem(0);
    EXPECT_TRUE(equipped.empty());
    // The button is disabled for the stone, but equipItem(0) above was called without it and still
    // raised nothing: the manager checks the item itself and doesn't depend on the button.
    EXPECT_FALSE(inv->slots()[0]->equipButton->interactable);
    EXPECT_TRUE(inv->slots()[1]->equipButton->interactable);
    inv->equipItem(1);
    // Only two items are listed, so this index is past the end and adds no event.
    inv->equipItem(5);
    ASSERT_EQ(equipped.size(), 1u);
    EXPECT_EQ(equipped[0], inv->inventoryItems[1]);
    EXPECT_EQ(inv->inventoryItems.size(), 2u);  // it stays listed
}

TEST_F(Inventory, ShowingTogglesThePanelAndPressingASlotShowsOnlyItsOptions) {
    fill("wood", 2);
    std::vector<bool> toggles;
    inv->onInventoryToggle.subscribe([&](bool shown) { toggles.push_back(shown); });
    inv->slots()[0]->OnSlotPressed();  // hidden: no options
    EXPECT_FALSE(inv->slots()[0]->optionsMenu->activeSelf());
    inv->toggleInventory();
    EXPECT_TRUE(inv->inventoryActive);
    EXPECT_TRUE(inv->inventoryUICanvas->enabled());
    EXPECT_TRUE(PlayerCanvas::uiMode());  // the open screen pauses gameplay input
    inv->slots()[0]->OnSlotPressed();
    EXPECT_TRUE(inv->slots()[0]->optionsMenu->activeSelf());
    inv->slots()[1]->OnSlotPressed();
    EXPECT_FALSE(inv->slots()[0]->optionsMenu->activeSelf());
    EXPECT_TRUE(inv->slots()[1]->optionsMenu->activeSelf());
    // Pressing a slot without an item changes nothing, not even the menu open on another slot.
    inv->slots()[5]->OnSlotPressed();  // an empty slot
    EXPECT_TRUE(inv->slots()[1]->optionsMenu->activeSelf());
    inv->slots()[1]->OnItemDrop();
    EXPECT_EQ(inv->inventoryItems.size(), 1u);
    inv->toggleInventory();
    EXPECT_FALSE(inv->inventoryActive);
    EXPECT_FALSE(PlayerCanvas::uiMode());
    // One event per toggle, carrying the new state; presses and drops raise none.
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
}

TEST_F(Inventory, CraftingHappensWholeOrNotAtAll) {
    auto& catalogue = fx.device().subsystem<plat::AssetCatalogue>();
    auto recipes = catalogue.load<Crafting::CraftingRecipe>("CraftingRecipes");
    std::shared_ptr<const Crafting::CraftingRecipe> split;  // knife (tool) + wood
    for (auto& r : recipes)
        if (r->assetName() == "split") split = r;
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->ingredientList.size(), 2u);
    // The knife is a tool that is not used up, so one is enough although the entry's quantity is
    // 3. The first case below crafts with a single knife.
    EXPECT_EQ(Crafting::CraftingRecipe::required(split->ingredientList[0]), 1);
    EXPECT_EQ(split->ingredientList[0].quantity, 3);  // the asset keeps what was authored

    auto recipe = [&](std::vector<Crafting::ingredient> in, std::vector<Crafting::result> out) {
        auto r = std::make_shared<Crafting::CraftingRecipe>();
        r->ingredientList = std::move(in);
        r->resultItems = std::move(out);
        return std::shared_ptr<const Crafting::CraftingRecipe>(r);
    };
    // The database hands out const definitions while the recipe entries take non-const ones, hence
    // the cast; nothing here changes the definition.
    auto item = [&](const std::string& id) {
        return std::const_pointer_cast<Item>(itemsDatabase::getItemById(id));
    };
    // In the case with one definition in two consumed entries, each entry alone is met by the
    // single piece of wood, but together they need two. The check must therefore add up what
    // entries share, or it would craft with too little.
    struct Case {
        const char* name;
        std::vector<std::string> held;
        std::shared_ptr<const Crafting::CraftingRecipe> recipe;
        bool crafted;
        std::vector<std::string> after;
    } cases[] = {
        {"tool kept, wood split",
         {"knife", "wood"},
         split,
         true,
         {"knife", "wood", "wood", "apple"}},
        {"tool missing", {"wood"}, split, false, {"wood"}},
        {"not enough of a consumed entry",
         {"wood"},
         recipe({{item("wood"), true, 2}}, {{item("apple"), 1}}),
         false,
         {"wood"}},
        {"one definition in two consumed entries",
         {"wood", "apple"},
         recipe({{item("wood"), true, 1}, {item("wood"), true, 1}}, {{item("apple"), 1}}),
         false,
         {"wood", "apple"}},
        {"two results in order",
         {"wood"},
         recipe({{item("wood"), true, 1}}, {{item("apple"), 1}, {item("map"), 3}}),
         true,
         {"apple", "map", "map", "map"}},
    };
    for (const Case& c : cases) {
        // An empty array clears the list between cases; a null one would leave the items of the
        // case before.
        inv->deserializeData(std::make_shared<ValueArray>());
        for (const std::string& id : c.held)
            inv->addItem(make(id));
        EXPECT_EQ(inv->Craft(*c.recipe), c.crafted) << c.name;
        std::vector<std::string> after;
        for (auto& i : inv->inventoryItems)
            after.push_back(i->item->id);
        // Order counts: the items that were kept stay in front and the results follow in the
        // recipe's order, each repeated by its quantity.
        EXPECT_EQ(after, c.after) << c.name;
    }

    // No room for the results: nothing changes and the notice shows.
    inv->deserializeData(std::make_shared<ValueArray>());
    fill("knife", 1);
    fill("wood", 8);
    // A craft that took its ingredients before checking for room would leave 7 of the 8 pieces of
    // wood, which the comparison after the refusal would show.
    auto countBefore = inv->GetItemCount(def("wood"));
    EXPECT_FALSE(inv->Craft(*split));  // 9 - 1 + 3 = 11 > 10
    EXPECT_EQ(inv->inventoryItems.size(), 9u);
    EXPECT_EQ(inv->GetItemCount(def("wood")), countBefore);
}

TEST_F(Inventory, RestoringReadsWhatItCanAndMapsSavedIndexes) {
    // The counter is static and would otherwise carry over from tests run earlier in the same
    // process.
    InstanceIdsManager::instance_id = 0;
    auto rec = [](const char* id, int instance) {
        return Value(ValueArray{Value(id), Value(instance), Value(), Value()});
    };
    // Of the five entries only the first and last can be read: the second names an unknown item,
    // the third is null and the fourth is a string where a record is expected. The bad ones are
    // skipped without ending the restore.
    auto records = std::make_shared<ValueArray>(
        ValueArray{rec("wood", 5), rec("ghost", 6), Value(), Value("broken"), rec("apple", 7)});
    inv->addItem(make("knife"));  // replaced by the restore
    inv->deserializeData(records);
    ASSERT_EQ(inv->inventoryItems.size(), 2u);
    EXPECT_EQ(inv->inventoryItems[0]->instanceId, 5);
    EXPECT_EQ(inv->inventoryItems[1]->instanceId, 7);
    EXPECT_EQ(inv->GetItemCount(def("knife")), 0);
    EXPECT_EQ(inv->inventorySpace, 10);  // five entries, two that read: no growth
    std::vector<int> map;
    // Asks for every saved position and one beyond each end. Position 4, the apple, moved to 1
    // because three entries before it were skipped; skipped and outside positions give -1. The
    // hotbar needs this, as it saves its slots as inventory indexes.
    for (int i = -1; i <= 5; ++i)
        map.push_back(inv->restoredIndex(i));
    EXPECT_EQ(map, (std::vector<int>{-1, 0, -1, -1, -1, 1, -1}));

    // More records that read than slots: the space grows to them.
    auto many = std::make_shared<ValueArray>();
    // Twelve readable records exceed the ten slots, so the space grows to 12 rather than losing
    // two items.
    for (int i = 0; i < 12; ++i)
        many->push_back(rec("wood", 100 + i));
    inv->deserializeData(many);
    EXPECT_EQ(inv->inventorySpace, 12);
    EXPECT_EQ(liveSlots(), 12);
    EXPECT_EQ(inv->inventoryItems.size(), 12u);

    // Null means there is no data, so the twelve items stay. An array whose only entry can't be
    // read, as below, is still a restore and leaves the list empty.
    inv->deserializeData(nullptr);
    EXPECT_TRUE(fx.device().log().contains("data is null "));
    EXPECT_EQ(inv->inventoryItems.size(), 12u);
    inv->deserializeData(std::make_shared<ValueArray>(ValueArray{Value()}));
    EXPECT_TRUE(inv->inventoryItems.empty());
}

TEST_F(Inventory, SavingWritesOneRecordPerItemInOrder) {
    auto gun = make("pistol");
    inv->addItem(make("wood"));
    inv->addItem(gun);
    inv->saveToProfile();
    auto saved = PlayerProfile::current->inventory;
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->size(), 2u);
    EXPECT_EQ((*saved)[1], gun->serializeData());
    // Restores from the very array that was saved. The local gun is still the original instance,
    // so the last check compares the restored pistol with the one that was written.
    inv->deserializeData(saved);
    ASSERT_EQ(inv->inventoryItems.size(), 2u);
    EXPECT_EQ(inv->inventoryItems[1]->serializeData(), gun->serializeData());
}

}  // namespace
