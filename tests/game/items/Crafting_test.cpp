#include <gtest/gtest.h>

#include <string>

#include "game/items/CraftScreen.h"
#include "game/items/CraftingPanelScript.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "game/registry.h"
#include "game/ui/InventoryMenusUI.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "tests/support/harness.h"

namespace {

const plat::Color kGreen{0, 1, 0, 1};
const plat::Color kRed{1, 0, 0, 1};

// The fixture scene's crafting screen with two recipes: "split" (a knife as a tool, authored
// quantity 3, and one wood, giving two wood and an apple) and "two wood" (two wood, giving an
// apple). The inventory's tabbed menu has the crafting screen as its second tab.
class CraftingScreen : public ::testing::Test {
  protected:
    CraftingScreen() {
        plat::useAuthoredData(fx.device(), buildGameRegistry(), ZSURV_ITEMS_FIXTURES);
        fx.engine().loadScene("Inventory");
        fx.step();
        inv = InventoryManager::instance->get();
        for (auto* p : fx.engine().findObjectsOfType<Crafting::CraftingPanelScript>())
            (p->recipe->resultItems.size() == 2 ? split : twoWood) = p;
    }
    void give(const std::string& id, int n = 1) {
        for (int i = 0; i < n; ++i)
            inv->addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id)));
    }
    const plat::ui::Text& text(Crafting::CraftingPanelScript* p, int i) {
        return *p->ingredientSlots[i]->quantityText;
    }

    test::DeviceFixture fx;
    InventoryManager* inv = nullptr;
    Crafting::CraftingPanelScript* split = nullptr;
    Crafting::CraftingPanelScript* twoWood = nullptr;
};

TEST_F(CraftingScreen, PanelsShowHeldAgainstRequiredAndATookOnlyOnce) {
    ASSERT_NE(split, nullptr);
    ASSERT_NE(twoWood, nullptr);
    EXPECT_EQ(split->recipe->ingredientList[0].quantity, 3);  // the asset is not rewritten
    EXPECT_EQ(split->resultSlots.size(), 2u);
    EXPECT_EQ(split->resultSlots[0]->quantityText->text, "2");
    EXPECT_EQ(text(split, 0).text, "0/1");

    give("knife");
    give("wood", 5);
    inv->setInventoryActive(true);  // showing refreshes every panel
    EXPECT_EQ(text(split, 0).text, "1/1");
    EXPECT_EQ(text(split, 0).color, kGreen);  // exactly enough is enough
    EXPECT_EQ(text(twoWood, 0).text, "5/2");
    EXPECT_EQ(text(twoWood, 0).color, kGreen);
    EXPECT_TRUE(split->canCraft);
    EXPECT_EQ(split->arrow->color, kGreen);
}

TEST_F(CraftingScreen, ACraftRefreshesEveryPanelAndAStalePanelDoesNothing) {
    give("wood", 2);
    inv->setInventoryActive(true);
    ASSERT_TRUE(twoWood->canCraft);
    twoWood->Craft();
    EXPECT_EQ(inv->GetItemCount(itemsDatabase::getItemById("wood").get()), 0);
    EXPECT_EQ(inv->GetItemCount(itemsDatabase::getItemById("apple").get()), 1);
    EXPECT_EQ(text(twoWood, 0).text, "0/2");
    EXPECT_EQ(text(twoWood, 0).color, kRed);
    EXPECT_FALSE(twoWood->canCraft);
    EXPECT_EQ(twoWood->arrow->color, kRed);
    EXPECT_EQ(text(split, 1).text, "0/1");  // the other panel refreshed too

    give("wood", 1);
    inv->setInventoryActive(false);
    EXPECT_EQ(text(twoWood, 0).text, "1/2");
    EXPECT_EQ(text(twoWood, 0).color, kRed);
    EXPECT_EQ(twoWood->arrow->color, kRed);
    twoWood->Craft();  // one of two: nothing happens
    EXPECT_EQ(inv->GetItemCount(itemsDatabase::getItemById("wood").get()), 1);
    inv->removeItem(inv->inventoryItems.back());
    inv->setInventoryActive(true);

    give("wood", 1);  // not refreshed: the panel still says no
    twoWood->Craft();
    EXPECT_EQ(inv->GetItemCount(itemsDatabase::getItemById("wood").get()), 1);

    // The crafting screen refreshes the panels when it becomes active.
    give("wood", 1);
    fx.engine().find("Crafting")->findChild("Screen")->setActive(true);
    EXPECT_EQ(text(twoWood, 0).text, "2/2");
    EXPECT_TRUE(twoWood->canCraft);
}

// Choosing the crafting tab refreshes the panels; the other tab does not.
TEST_F(CraftingScreen, TheCraftingTabRefreshesThePanels) {
    auto* tabs = fx.engine().findObjectOfType<InventoryMenusUI>();
    ASSERT_NE(tabs, nullptr);
    give("wood", 2);  // added while no panel refreshes
    tabs->SetMenuActive(0);
    EXPECT_EQ(text(twoWood, 0).text, "0/2");
    EXPECT_FALSE(twoWood->canCraft);
    tabs->SetMenuActive(1);
    EXPECT_EQ(text(twoWood, 0).text, "2/2");
    EXPECT_TRUE(twoWood->canCraft);
}

}  // namespace
