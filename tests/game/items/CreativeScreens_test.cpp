// The creative screens of the shipped HUD: the list filled with the whole catalogue only in
// creative play (the world's own creative option or the room's creative flag), its entries and
// its toggle pressed through the interface, the list's screen registered while it shows.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/hosting/MenuAdsManager.h"
#include "game/hosting/ServerManager.h"
#include "game/hosting/WorldsManager.h"
#include "game/items/CrativeItemSlot.h"
#include "game/items/InventoryManager.h"
#include "game/items/creativeModeManager.h"
#include "game/items/itemsDatabase.h"
#include "game/registry.h"
#include "game/save/SaveData.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "tests/game/items/held_items_scene.h"
#include "tests/support/harness.h"
#include "tests/support/net_harness.h"

namespace {

class CreativeScreens : public ::testing::Test {
  protected:
    CreativeScreens() {
        plat::useAuthoredData(fx.device(), buildGameRegistry());
        fx.engine().registerScene("HeldMap", held_test::buildMap);
    }
    // The map loaded with these options, started.
    void enter(bool worldCreative, bool roomCreative) {
        SaveData::current->serverData->creativeMode = worldCreative;
        ServerManager::creative = roomCreative;
        ASSERT_TRUE(fx.engine().loadScene("HeldMap"));
        fx.step();
        plat::GameObject* hud = fx.engine().find("HUD");
        ASSERT_NE(hud, nullptr) << "the HUD did not load";
        manager = hud->getComponent<creativeModeManager>();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->slotsParent && manager->itemsList);
    }
    std::vector<CrativeItemSlot*> entries() {
        std::vector<CrativeItemSlot*> out;
        for (plat::GameObject* child : manager->slotsParent->gameObject().children())
            if (auto* slot = child->getComponent<CrativeItemSlot>()) out.push_back(slot);
        return out;
    }
    float listHeight() { return manager->slotsParent->sizeDelta.y; }
    void click(plat::GameObject& widget) {
        auto r = plat::ui::EventSystem::of(fx.device()).click(widget);
        ASSERT_TRUE(r.ok) << r.reason;
    }
    InventoryManager& inventory() { return *InventoryManager::instance->get(); }

    test::DeviceFixture fx;
    creativeModeManager* manager = nullptr;
};

TEST_F(CreativeScreens, OnlyCreativePlayFillsTheListWithTheWholeCatalogue) {
    struct Case {
        bool world, room, filled;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, true},
                          Case{false, true, true}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "world " << c.world << ", room " << c.room);
        ASSERT_NO_FATAL_FAILURE(enter(c.world, c.room));
        const std::vector<ItemPtr>& catalogue = itemsDatabase::allItems.get();
        ASSERT_GT(catalogue.size(), 30u);
        std::vector<CrativeItemSlot*> listed = entries();
        // Away from single-player play the HUD shows the creative controls by the room's flag.
        EXPECT_EQ(fx.engine().find("HUD/CreativeModeScreens") != nullptr, c.room);
        if (!c.filled) {
            EXPECT_TRUE(listed.empty());
            EXPECT_FALSE(manager->itemsList->activeSelf());
            continue;
        }
        ASSERT_EQ(listed.size(), catalogue.size());
        for (size_t i = 0; i < listed.size(); ++i) {
            ASSERT_TRUE(listed[i]->itemName && listed[i]->icon);
            EXPECT_EQ(listed[i]->item, catalogue[i]);
            EXPECT_EQ(listed[i]->itemName->text, catalogue[i]->title);
            EXPECT_EQ(listed[i]->icon->sprite, catalogue[i]->icon);
            EXPECT_TRUE(listed[i]->icon->enabled());
        }
        EXPECT_EQ(listHeight(), static_cast<float>(catalogue.size() / 6) * 220.0f + 220.0f);
        EXPECT_FALSE(manager->itemsList->activeSelf());  // the list's screen starts hidden
    }
}

// Each press adds a new instance of its own; a gun comes with rounds of its own. A full
// inventory refuses the item with its notice. (A room's creative flag: the HUD shows the
// creative controls of a room by that flag.)
TEST_F(CreativeScreens, PressingAnEntryAddsANewItemEachTime) {
    ASSERT_NO_FATAL_FAILURE(enter(false, true));
    click(*fx.engine().find("HUD/CreativeModeScreens/ToggleButton"));
    fx.step();
    ASSERT_TRUE(manager->itemsList->activeInHierarchy());
    std::vector<CrativeItemSlot*> listed = entries();
    auto entryOf = [&](const std::string& id) -> plat::GameObject& {
        for (CrativeItemSlot* slot : listed)
            if (slot->item->id == id) return slot->gameObject();
        ADD_FAILURE() << "no entry for " << id;
        return listed[0]->gameObject();
    };
    for (int i = 0; i < 3; ++i)
        click(entryOf("radio"));
    click(entryOf("rifle"));
    ASSERT_EQ(inventory().inventoryItems.size(), 4u);
    std::set<int> ids;
    for (const ItemInstancePtr& item : inventory().inventoryItems)
        ids.insert(item->instanceId);
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(inventory().inventoryItems[0]->item->id, "radio");
    auto rifle = std::dynamic_pointer_cast<GunInstance>(inventory().inventoryItems[3]);
    ASSERT_NE(rifle, nullptr);
    auto* gun = dynamic_cast<const GunItem*>(rifle->item.get());
    EXPECT_TRUE(rifle->ammo >= gun->maxAmmo * 6 / 10 && rifle->ammo < gun->maxAmmo);

    while (inventory().inventoryItems.size() < size_t(inventory().inventorySpace))
        click(entryOf("wood"));
    const size_t full = inventory().inventoryItems.size();
    click(entryOf("compass"));
    EXPECT_EQ(inventory().inventoryItems.size(), full);
    auto* notice = fx.engine().find("HUD/Notification")->getComponent<plat::ui::Text>();
    EXPECT_EQ(notice->text, inventory().inventoryFullText);
}

// The toggle button shows and hides the list's screen, registering "creativeScreen" while it
// shows; the HUD shows the creative controls of a room by the room's flag.
TEST_F(CreativeScreens, TheToggleButtonShowsTheListAndRegistersItsScreen) {
    ASSERT_NO_FATAL_FAILURE(enter(false, true));
    plat::GameObject* toggle = fx.engine().find("HUD/CreativeModeScreens/ToggleButton");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(PlayerCanvas::uiModeActive.get());
    click(*toggle);
    EXPECT_TRUE(manager->itemsList->activeInHierarchy());
    EXPECT_TRUE(PlayerCanvas::uiModeActive.get());
    click(*toggle);
    EXPECT_FALSE(manager->itemsList->activeSelf());
    EXPECT_FALSE(PlayerCanvas::uiModeActive.get());
}

// An entry that was never given an item does nothing when pressed, and a null definition
// leaves an entry as it was.
TEST_F(CreativeScreens, AnEntryWithoutAnItemAddsNothing) {
    ASSERT_NO_FATAL_FAILURE(enter(true, false));
    CrativeItemSlot* entry = entries().at(0);
    ItemPtr shown = entry->item;
    entry->UpdateItem(nullptr);
    EXPECT_EQ(entry->item, shown);
    entry->item.reset();
    entry->ClickItem();
    EXPECT_TRUE(inventory().inventoryItems.empty());
}

}  // namespace

// From the menu's grants to the map: a single-player world made after the creative grant lists
// the catalogue and shows the creative controls; without it the list stays empty. The server
// grant reaches a single-player world only through the offline room's creative flag, which
// fills the list while the HUD, deciding by the world, keeps the controls hidden.
TEST(CreativeWorlds, OnlyAWorldMadeWithTheCreativeGrantGetsTheCreativeList) {
    struct Case {
        bool creativeGrant, serverGrant;
        bool filled, shown;
    };
    for (const Case& c : {Case{true, false, true, true}, Case{false, false, false, false},
                          Case{false, true, true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "creative grant " << c.creativeGrant << ", server grant " << c.serverGrant);
        test::NetDevices net(1);
        plat::useAuthoredData(net.device(0), buildGameRegistry(), plat::defaultAssetsRoot());
        plat::Engine& engine = net.device(0).engine();
        {
            plat::DeviceScope scope(net.device(0));
            ASSERT_TRUE(engine.loadScene("MainMenu"));
        }
        net.steps(2);
        {
            plat::DeviceScope scope(net.device(0));
            plat::GameObject* button = engine.find("Canvas/Screens/MainScreen/SinglePlayer");
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(plat::ui::EventSystem::of(net.device(0)).click(*button).ok);
        }
        net.step();
        {
            plat::DeviceScope scope(net.device(0));
            MenuAdsManager::creativeMode = c.creativeGrant;
            MenuAdsManager::creativeModeMultiplayer = c.serverGrant;
            WorldsManager* worlds = WorldsManager::instance->get();
            ASSERT_NE(worlds, nullptr);
            worlds->newWorldNameText_s->setText("Sandbox");
            worlds->createWorld();
        }
        ASSERT_TRUE(net.stepUntil([&] { return engine.activeSceneName() == "BigMap1"; }, 600));
        net.steps(3);
        plat::DeviceScope scope(net.device(0));
        auto* manager = engine.findObjectOfType<creativeModeManager>();
        ASSERT_NE(manager, nullptr);
        const size_t listed = manager->slotsParent->gameObject().children().size();
        EXPECT_EQ(listed, c.filled ? itemsDatabase::allItems->size() : 0u);
        EXPECT_EQ(engine.find("HUD/CreativeModeScreens") != nullptr, c.shown);
    }
}
