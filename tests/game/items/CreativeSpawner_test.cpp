// The creative item list: filled with the whole catalogue only in creative play (a creative
// single-player world, or a room's creative flag on a client), its height by the catalogue's
// size, and each press giving a new instance.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "game/hosting/ServerManager.h"
#include "game/items/CrativeItemSlot.h"
#include "game/items/InventoryManager.h"
#include "game/items/creativeModeManager.h"
#include "game/items/itemsDatabase.h"
#include "game/registry.h"
#include "game/save/SaveData.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/scene_files.h"
#include "tests/support/harness.h"

namespace {

// The world's creative option or the room's flag has to be set before load(), because the list is
// filled while the scene starts; a change made afterwards would not be seen by these checks. The
// scene holds only what the list needs: the HUD, the item database, an inventory of five places
// and a manager wired by hand.
class CreativeListTest : public ::testing::Test {
  protected:
    CreativeListTest() {
        plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
        // A bare entry with just the icon and the name text that the tests read back.
        fx.engine().registerPrefab("TestEntry", [](plat::GameObject& root) {
            auto* slot = root.addComponent<CrativeItemSlot>();
            slot->icon = root.engine().createObject("Icon", &root)->addComponent<plat::ui::Image>();
            slot->itemName =
                root.engine().createObject("Name", &root)->addComponent<plat::ui::Text>();
        });
        // The fixture and SaveData::current share this one object, so a test that writes through
        // world changes what the game code reads.
        world = std::make_shared<SaveData>();
        SaveData::current = world;
    }
    void load() {
        fx.engine().registerScene("CreativeMap", [](plat::Engine& e) {
            e.instantiate("HUD");
            e.createObject("Items")->addComponent<itemsDatabase>();
            plat::GameObject* inventory = e.createObject("Inventory");
            // Kept inactive while the component is added, so that the inventory comes up with its
            // space already set to 5.
            inventory->setActive(false);
            inventory->addComponent<InventoryManager>()->startInventorySpace = 5;
            inventory->setActive(true);
            plat::GameObject* list = e.createObject("CreativeList");
            // Inactive for the same reason: the manager needs its screen, slots parent and entry
            // prefab in place before it starts.
            list->setActive(false);
            auto* manager = list->addComponent<creativeModeManager>();
            plat::GameObject* screen = e.createObject("Screen", list);
            manager->itemsList = screen;
            manager->slotsParent =
                e.createObject("Slots", screen)->addComponent<plat::ui::RectTransform>();
            // The height of 10 is one the list's formula cannot give, so a correct height later
            // proves that the manager wrote it. The width of 1320 must survive that write.
            manager->slotsParent->sizeDelta = {1320, 10};
            manager->pref_itemSlot = plat::PrefabRef("TestEntry");
            list->setActive(true);
        });
        ASSERT_TRUE(fx.engine().loadScene("CreativeMap"));
        // One step lets the objects of the new scene start before a test looks at them.
        fx.step();
        // The shipped HUD has a list of its own: this test drives its own.
        manager = fx.engine().find("CreativeList")->getComponent<creativeModeManager>();
    }
    // Entries come back in child order, which the tests rely on when they compare an entry with
    // the catalogue item at the same index. Children without a slot component are skipped.
    std::vector<CrativeItemSlot*> entries() {
        std::vector<CrativeItemSlot*> out;
        for (plat::GameObject* child : manager->slotsParent->gameObject().children())
            if (auto* slot = child->getComponent<CrativeItemSlot>()) out.push_back(slot);
        return out;
    }

    test::DeviceFixture fx;
    std::shared_ptr<SaveData> world;
    creativeModeManager* manager = nullptr;
};

TEST_F(CreativeListTest, ACreativeWorldListsTheWholeCatalogueAndEachPressGivesANewInstance) {
    world->serverData->creativeMode = true;
    load();
    const std::vector<ItemPtr>& all = itemsDatabase::allItems.get();
    ASSERT_EQ(entries().size(), all.size());
    EXPECT_FLOAT_EQ(manager->slotsParent->sizeDelta.y,
                    static_cast<float>(all.size() / 6) * 220.0f + 220.0f);
    EXPECT_FLOAT_EQ(manager->slotsParent->sizeDelta.x, 1320.0f);
    CrativeItemSlot* third = entries()[2];
    EXPECT_EQ(third->item, all[2]);
    EXPECT_EQ(third->itemName->text, all[2]->title);
    EXPECT_EQ(third->icon->sprite, all[2]->icon);
    EXPECT_FALSE(manager->itemsList->activeSelf());  // hidden at start
    for (int i = 0; i < 3; ++i)
        third->ClickItem();
    InventoryManager& inventory = *InventoryManager::instance->get();
    ASSERT_EQ(inventory.inventoryItems.size(), 3u);
    std::set<int> ids;
    for (const auto& item : inventory.inventoryItems) {
        EXPECT_EQ(item->item, all[2]);
        ids.insert(item->instanceId);
    }
    // A set drops duplicates, so three ids for three presses means that no instance was handed out
    // twice.
    EXPECT_EQ(ids.size(), 3u);
    // A full inventory keeps nothing more.
    for (int i = 0; i < 4; ++i)
        third->ClickItem();
    // Three are held already and the space is 5, so of the four further presses two are taken and
    // two are refused.
    EXPECT_EQ(inventory.inventoryItems.size(), 5u);
}

TEST_F(CreativeListTest, TheListHeightFollowsTheCatalogueSize) {
    struct Case {
        int items;
        float height;
    };
    // The height is the whole number of sixes times 220, plus 220. For 40 items, 40 / 6 is 6,
    // giving 1320 + 220 = 1540; for 5 it is 0, giving 220; for 6 it is 1, giving 440, so an exact
    // multiple of six already has the next row's height.
    for (const Case& c : {Case{40, 1540.0f}, Case{5, 220.0f}, Case{6, 440.0f}}) {
        // With creative play off, load() leaves the list empty, so the entries counted below come
        // only from the direct InitializeList call.
        world->serverData->creativeMode = false;
        load();
        std::vector<ItemPtr> all = itemsDatabase::allItems.get();
        // Works on a copy of the catalogue: a longer one is cut to the wanted size, a shorter one
        // is padded with its last item repeated.
        all.resize(static_cast<size_t>(c.items), all.back());
        itemsDatabase::allItems = all;
        manager->InitializeList();
        fx.step();
        EXPECT_FLOAT_EQ(manager->slotsParent->sizeDelta.y, c.height) << c.items;
        EXPECT_EQ(entries().size(), static_cast<size_t>(c.items));
    }
}

TEST_F(CreativeListTest, WithoutCreativePlayTheListStaysEmptyButStillOpensAndCloses) {
    load();
    EXPECT_TRUE(entries().empty());
    manager->ToggleList();
    EXPECT_TRUE(manager->itemsList->activeSelf());
    EXPECT_TRUE(PlayerCanvas::uiModeActive.get());
    manager->ToggleList();
    EXPECT_FALSE(manager->itemsList->activeSelf());
    EXPECT_FALSE(PlayerCanvas::uiModeActive.get());
}

// The world's own option is left alone here, so a filled list can only come from the room's flag.
TEST_F(CreativeListTest, TheRoomsCreativeFlagFillsTheListOnAClient) {
    ServerManager::creative = true;  // a client's world record is a fresh one
    load();
    EXPECT_EQ(entries().size(), itemsDatabase::allItems.get().size());
}

}  // namespace
