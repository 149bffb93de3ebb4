#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/items/HotbarManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "game/registry.h"
#include "game/save/PlayerProfile.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/ui/input.h"
#include "tests/support/harness.h"

namespace {

using plat::Value;
using plat::ValueArray;

// The fixture scene's inventory of 10 slots and its hotbar of three buttons whose icons show
// the sprite "empty" when they hold nothing.
class Hotbar : public ::testing::Test {
  protected:
    Hotbar() {
        plat::useAuthoredData(fx.device(), buildGameRegistry(), ZSURV_ITEMS_FIXTURES);
        fx.engine().loadScene("Inventory");
        fx.step();
        inv = InventoryManager::instance->get();
        bar = HotbarManager::instance->get();
        for (const char* id : {"wood", "apple", "knife"})
            inv->addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id)));
    }
    HotbarScript& slot(int i) { return *bar->hotbars[i]; }
    std::vector<int> saved() {
        bar->SaveData();
        return *PlayerProfile::current->hotbar;
    }

    test::DeviceFixture fx;
    InventoryManager* inv = nullptr;
    HotbarManager* bar = nullptr;
};

TEST_F(Hotbar, AnItemIsInOneSlotAtATimeAndSavedAsItsInventoryIndex) {
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->hotbars.size(), 3u);
    EXPECT_EQ(saved(), (std::vector<int>{-1, -1, -1}));
    slot(0).UpdateItem(inv->inventoryItems[2]);
    EXPECT_EQ(saved(), (std::vector<int>{2, -1, -1}));
    EXPECT_EQ(*bar->savedSlots, saved());

    slot(2).UpdateItem(inv->inventoryItems[2]);  // moved: the first slot empties
    EXPECT_EQ(saved(), (std::vector<int>{-1, -1, 2}));
    EXPECT_EQ(slot(0).icon->sprite, "empty");
    slot(2).UpdateItem(inv->inventoryItems[2]);  // onto its own slot: it stays
    EXPECT_EQ(saved(), (std::vector<int>{-1, -1, 2}));
}

TEST_F(Hotbar, SlotsForgetItemsTheInventoryLetGoOf) {
    std::vector<ItemInstancePtr> equipped;
    inv->onItemEquip.subscribe([&](ItemInstancePtr item) { equipped.push_back(item); });
    slot(0).UpdateItem(inv->inventoryItems[0]);
    slot(1).UpdateItem(inv->inventoryItems[1]);
    slot(0).EquipItem();
    ASSERT_EQ(equipped.size(), 1u);
    EXPECT_EQ(equipped[0], inv->inventoryItems[0]);

    inv->DropItem(1);  // the refresh clears the apple's slot
    EXPECT_EQ(slot(1).item, nullptr);
    EXPECT_EQ(slot(1).icon->sprite, "empty");

    // An item that left without a refresh: pressing only clears the slot.
    auto wood = inv->inventoryItems[0];
    inv->inventoryItems.erase(inv->inventoryItems.begin());
    slot(0).EquipItem();
    EXPECT_EQ(equipped.size(), 1u);
    EXPECT_EQ(slot(0).item, nullptr);
}

TEST_F(Hotbar, RestoringFollowsItemsThroughTheInventorysRestore) {
    auto rec = [](const char* id) {
        return Value(ValueArray{Value(id), Value(1), Value(), Value()});
    };
    // Saved: wood, an unknown item, apple, knife. The unknown one is skipped, so the apple and
    // knife move down one place.
    inv->deserializeData(std::make_shared<ValueArray>(
        ValueArray{rec("wood"), rec("ghost"), rec("apple"), rec("knife")}));
    bar->DeserializeData(std::make_shared<plat::IntArray>(plat::IntArray{3, 1, 2, 0}));
    EXPECT_EQ(slot(0).item->item->id, "knife");
    EXPECT_EQ(slot(1).item, nullptr);            // the skipped item
    EXPECT_EQ(slot(2).item->item->id, "apple");  // entries beyond the slots are ignored

    bar->DeserializeData(std::make_shared<plat::IntArray>(plat::IntArray{4}));  // out of range
    EXPECT_EQ(slot(0).item, nullptr);
    bar->DeserializeData(std::make_shared<plat::IntArray>(plat::IntArray{0, 0}));
    EXPECT_EQ(slot(0).item, nullptr);  // the later slot keeps it
    EXPECT_EQ(slot(1).item->item->id, "wood");
    bar->DeserializeData(nullptr);
    EXPECT_EQ(slot(1).item->item->id, "wood");
}

}  // namespace

namespace {

// A press held still on a filled inventory slot becomes a drag; released over a hotbar button
// (the fixture's first one is at (100, 100)), the item goes there, if the inventory still
// holds it.
class HotbarDrag : public Hotbar {
  protected:
    plat::ui::Input& input() { return plat::ui::Input::of(fx.device()); }
    PlayerCanvas& hud() { return *PlayerCanvas::instance->get(); }
    void pressAndHold(const ItemInstancePtr& item, float seconds) {
        input().mouseMove({500, 500});
        input().mouseDown();
        fx.step();
        hud().ItemSlotPressed(item);
        fx.steps(static_cast<int>(seconds * 60) + 1);
    }
    void releaseAt(glm::vec2 at) {
        input().mouseMove(at);
        fx.step();
        input().mouseUp();
        fx.step();
    }
};

TEST_F(HotbarDrag, AHeldPressDragsTheItemOntoAHotbarButton) {
    inv->setInventoryActive(true);
    pressAndHold(inv->inventoryItems[1], 0.6f);
    EXPECT_TRUE(hud().itemDragging);
    EXPECT_TRUE(hud().itemDrag->gameObject().activeSelf());
    releaseAt({100, 100});
    EXPECT_FALSE(hud().itemDragging);
    EXPECT_FALSE(hud().itemDrag->gameObject().activeSelf());
    EXPECT_EQ(slot(0).item, inv->inventoryItems[1]);
}

TEST_F(HotbarDrag, NothingMovesWithTheInventoryClosedTooShortAPressOrAnItemThatLeft) {
    pressAndHold(inv->inventoryItems[0], 0.6f);  // closed
    EXPECT_FALSE(hud().itemDragging);
    inv->setInventoryActive(true);
    pressAndHold(inv->inventoryItems[0], 0.2f);
    releaseAt({100, 100});  // released before the wait
    EXPECT_FALSE(hud().itemDragging);
    EXPECT_EQ(slot(0).item, nullptr);

    pressAndHold(inv->inventoryItems[0], 0.6f);
    ASSERT_TRUE(hud().itemDragging);
    auto wood = inv->inventoryItems[0];
    inv->inventoryItems.erase(inv->inventoryItems.begin());  // gone while dragged
    releaseAt({100, 100});
    EXPECT_EQ(slot(0).item, nullptr);

    pressAndHold(inv->inventoryItems[0], 0.6f);
    releaseAt({900, 900});  // over nothing
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(slot(i).item, nullptr);
}

}  // namespace
