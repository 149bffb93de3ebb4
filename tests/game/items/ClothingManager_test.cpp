/*
 * Checks that worn clothing stays consistent between the inventory, the visible body, its copies
 * on other devices and the saved profile. The owner dresses with AddClothing and RemoveClothing;
 * the look travels as a list of six item ids, one per slot, which Sync applies on the copies. In
 * that list the top is index 0, the head 2 and the shoes 5. Frames must be stepped between a
 * change on the owner and a check on a copy, and each device's managers are reached inside a
 * DeviceScope for it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/items/ClothingManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "game/player/PlayerController.h"
#include "game/registry.h"
#include "game/save/PlayerProfile.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_files.h"
#include "platform/net/client.h"
#include "tests/support/net_harness.h"

namespace {

using plat::Value;
using plat::ValueArray;

// Three devices in one room on the fixture map (inventory of 10 slots); the first spawns a
// body ("ClothedBody": materials Skin, Empty, Empty with the top at index 1, attach points for
// the head, vest, backpack and both feet, and a hair object) that the other two mirror.
class Clothing : public ::testing::Test {
  protected:
    Clothing() : net(3) {
        net.useAuthoredData(buildGameRegistry(), ZSURV_ITEMS_FIXTURES);
        // EXPECT, because an ASSERT returns from its function and cannot be used in a constructor.
        EXPECT_TRUE(net.hostAndJoin("room", "Inventory"));
        {
            plat::DeviceScope scope(net.device(0));
            net.client(0).instantiate("ClothedBody", glm::vec3(0), glm::quat(1, 0, 0, 0));
        }
        // The copies exist on the other devices only after the spawn has been delivered, so the
        // search for bodies comes after these steps.
        net.steps(3);
        for (size_t i = 0; i < net.size(); ++i) {
            plat::DeviceScope scope(net.device(i));
            bodies[i] = net.device(i).engine().findObjectOfType<ClothingManager>();
        }
    }
    // Runs `fn` on the owner's device.
    template <class Fn>
    void owner(Fn fn) {
        plat::DeviceScope scope(net.device(0));
        fn(*bodies[0], *InventoryManager::instance->get());
    }
    ItemInstancePtr make(const std::string& id) {
        return itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id));
    }
    std::string material(size_t device, int index) {
        plat::DeviceScope scope(net.device(device));
        return bodies[device]->rend->sharedMaterials()[index]->name;
    }
    size_t models(size_t device, const char* point) {
        plat::DeviceScope scope(net.device(device));
        size_t n = 0;
        // The attach point is not checked for null, so the name must be one that the body has.
        // Models already marked for destruction are left out of the count.
        for (auto* c : bodies[device]->gameObject().findChild(point)->children())
            if (!c->destroyPending()) ++n;
        return n;
    }
    bool hair(size_t device) {
        plat::DeviceScope scope(net.device(device));
        return bodies[device]->hairParent->activeSelf();
    }

    test::NetDevices net;
    ClothingManager* bodies[3] = {};
};

TEST_F(Clothing, WornItemsLeaveTheInventoryAndShowOnEveryCopy) {
    // The constructor stores whatever the search returned, null included, so this has to come
    // before the bodies are used.
    ASSERT_TRUE(bodies[0] && bodies[1] && bodies[2]);
    owner([&](ClothingManager& c, InventoryManager& inv) {
        ASSERT_TRUE(c.isMine());
        auto shirt = make("shirt");
        auto hat = make("hat");
        inv.addItem(shirt);
        inv.addItem(hat);
        inv.addItem(make("shoes"));
        c.AddClothing(shirt);
        c.AddClothing(hat);
        // The shirt and the hat have left the inventory by now, which moves the shoes to the
        // front.
        c.AddClothing(inv.inventoryItems[0]);  // the shoes
        EXPECT_TRUE(inv.inventoryItems.empty());
        EXPECT_EQ((*c.SerializeIDData()), (plat::StringArray{"shirt", "", "hat", "", "", "shoes"}));
        // The owner's hat is on the layer the owner's camera leaves out; shoes keep theirs.
        EXPECT_EQ(c.gameObject().findChild("Head")->child(0)->layer(), 8);
        // The child of the model is checked too, because the layer has to reach the whole
        // hierarchy; a part left on another layer would show up in the owner's own camera.
        EXPECT_EQ(c.gameObject().findChild("Head")->child(0)->child(0)->layer(), 8);
        EXPECT_EQ(c.gameObject().findChild("FootL")->child(0)->layer(), 0);
    });
    net.steps(3);
    for (size_t d = 0; d < 3; ++d) {
        EXPECT_EQ(material(d, 1), "Shirt") << d;
        EXPECT_EQ(material(d, 2), "Empty") << d;
        EXPECT_EQ(material(d, 0), "Skin") << d;
        // The hat hides the hair, and taking it off below brings the hair back on all three
        // devices.
        EXPECT_FALSE(hair(d)) << d;
        EXPECT_EQ(models(d, "Head"), 1u) << d;
        // A single pair of shoes puts one model on each foot.
        EXPECT_EQ(models(d, "FootL"), 1u) << d;
        EXPECT_EQ(models(d, "FootR"), 1u) << d;
    }
    owner([&](ClothingManager& c, InventoryManager& inv) {
        c.RemoveClothing(ClothingType::head);
        EXPECT_EQ(inv.inventoryItems.size(), 1u);
    });
    net.steps(3);
    for (size_t d = 0; d < 3; ++d) {
        EXPECT_TRUE(hair(d)) << d;
        EXPECT_EQ(models(d, "Head"), 0u) << d;
    }
}

TEST_F(Clothing, ASecondShirtSendsTheFirstBackOrToTheWorldWhenThereIsNoRoom) {
    std::vector<std::string> dropped;
    owner([&](ClothingManager& c, InventoryManager& inv) {
        inv.OnItemDropped.subscribe([&](ItemInstancePtr i) { dropped.push_back(i->item->id); });
        auto first = make("shirt");
        inv.addItem(first);
        c.AddClothing(first);
        auto second = make("shirt2");
        inv.addItem(second);
        c.AddClothing(second);
        ASSERT_EQ(inv.inventoryItems.size(), 1u);
        // The same instance comes back, not a new one of the same kind, so its own data is kept.
        EXPECT_EQ(inv.inventoryItems[0], first);
        EXPECT_EQ(c.wornItems[0], second);

        // A full inventory: the old shirt lands in the world, the new one leaves a free slot.
        while (inv.addItem(make("wood"))) {
        }
        // Swaps the last wood for a shirt, so all 10 slots are taken when the change begins.
        // shirt2 comes off while the new shirt still holds its slot, finds no room and is dropped;
        // then the new shirt leaves, and 9 items remain.
        inv.removeItem(inv.inventoryItems.back());
        inv.addItem(make("shirt"));
        auto third = inv.inventoryItems.back();
        c.AddClothing(third);
        EXPECT_EQ(dropped, std::vector<std::string>{"shirt2"});
        EXPECT_EQ(inv.inventoryItems.size(), 9u);
        EXPECT_EQ(c.wornItems[0], third);
    });
}

TEST_F(Clothing, StorageAndArmourFollowWhatIsWorn) {
    std::vector<std::string> dropped;
    owner([&](ClothingManager& c, InventoryManager& inv) {
        auto backpack = make("backpack");  // 4 slots
        inv.addItem(backpack);
        c.AddClothing(backpack);
        // The 10 slots of the map plus the 4 of the backpack.
        EXPECT_EQ(inv.inventorySpace, 14);
        for (int i = 0; i < 13; ++i)
            inv.addItem(make("wood"));
        inv.OnItemDropped.subscribe([&](ItemInstancePtr i) { dropped.push_back(i->item->id); });
        // Off it goes into slot 13 of the old space, then everything past 10 is dropped.
        c.RemoveClothing(ClothingType::backpack);
        EXPECT_EQ(inv.inventorySpace, 10);
        // 13 wood and the backpack make 14 items for 10 slots, so 4 have to go. They are dropped
        // from the end, which puts the backpack itself first.
        EXPECT_EQ(dropped, (std::vector<std::string>{"backpack", "wood", "wood", "wood"}));
        EXPECT_EQ(inv.inventoryItems.size(), 10u);
    });
    owner([&](ClothingManager& c, InventoryManager& inv) {
        // The inventory is still full from the step before, so these pieces find no slot there;
        // AddClothing puts them on all the same.
        for (const char* id : {"hat", "shirt"}) {
            auto item = make(id);
            inv.addItem(item);
            c.AddClothing(item);
        }
        EXPECT_EQ(c.plr->armor, 7);  // 5 + 2
        c.RemoveAllClothing();
        EXPECT_EQ(c.plr->armor, 0);
        // The saved form keeps one entry per slot even when nothing is worn, with null in each.
        EXPECT_EQ(c.SerializeClothing()->size(), 6u);
        auto saved = c.SerializeClothing();
        EXPECT_TRUE(
            std::all_of(saved->begin(), saved->end(), [](const Value& v) { return v.isNull(); }));
    });
}

TEST_F(Clothing, SyncFromANonOwnerOrOfTheWrongShapeChangesOnlyWhatItMay) {
    owner([&](ClothingManager& c, InventoryManager& inv) {
        auto hat = make("hat");
        inv.addItem(hat);
        c.AddClothing(hat);
    });
    net.steps(3);
    {
        // A forged look from another player is dropped.
        plat::DeviceScope scope(net.device(1));
        // The call goes out from a device that does not own the body, and device 2 is among its
        // receivers.
        bodies[1]->gameObject().getComponent<plat::net::NetworkView>()->rpc(
            "Sync", plat::net::RpcTarget::Others,
            {Value(plat::StringArray{"shirt", "", "", "", "", ""})});
    }
    net.steps(3);
    // Had device 2 accepted the look, the top would read "Shirt" and the missing hat would have
    // brought the hair back.
    EXPECT_EQ(material(2, 1), "Empty");
    EXPECT_FALSE(hair(2));

    // The handler's own checks: a malformed entry empties only its slot; fewer entries keep
    // the rest; an entry naming clothing of another slot empties its slot.
    plat::DeviceScope scope(net.device(2));
    ClothingManager& copy = *bodies[2];
    // Called directly, without the network, so this is about the content alone. "ghost" is no
    // known item and leaves slot 0 empty, while the hat in the same list is still applied.
    copy.Sync(std::make_shared<plat::StringArray>(plat::StringArray{"ghost", "", "hat"}));
    EXPECT_EQ(*copy.SerializeIDData(), (plat::StringArray{"", "", "hat", "", "", ""}));
    // One entry touches slot 0 alone, so the hat from the call before stays on.
    copy.Sync(std::make_shared<plat::StringArray>(plat::StringArray{"shirt"}));
    EXPECT_EQ(*copy.SerializeIDData(), (plat::StringArray{"shirt", "", "hat", "", "", ""}));
    // Shoes belong in slot 5, so at index 2 they clear the head slot and are not moved to their
    // own. The two entries past the sixth have no slot and are ignored.
    copy.Sync(std::make_shared<plat::StringArray>(
        plat::StringArray{"", "", "shoes", "", "", "", "hat", "hat"}));
    EXPECT_EQ(*copy.SerializeIDData(), (plat::StringArray{"", "", "", "", "", ""}));
    // A null list has to be tolerated; getting through the call is the whole check.
    copy.Sync(nullptr);
}

TEST(ClothingLateJoiner, SeesTheLatestLookFromTheBufferedSyncs) {
    test::NetDevices net(2);
    net.useAuthoredData(buildGameRegistry(), ZSURV_ITEMS_FIXTURES);
    // Only the first device is in the room while the clothing changes, so the second can learn of
    // them from buffered calls alone.
    ASSERT_TRUE(net.host("room", "Inventory"));
    net.step();
    {
        plat::DeviceScope scope(net.device(0));
        net.client(0).instantiate("ClothedBody", glm::vec3(0), glm::quat(1, 0, 0, 0));
    }
    net.steps(2);
    {
        plat::DeviceScope scope(net.device(0));
        auto* c = net.device(0).engine().findObjectOfType<ClothingManager>();
        auto& inv = *InventoryManager::instance->get();
        // shirt2 replaces shirt, and the hat is put on and taken off again, so a joiner who
        // stopped at an earlier call would show a different look.
        for (const char* id : {"shirt", "shirt2", "hat"}) {
            auto item = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id));
            inv.addItem(item);
            c->AddClothing(item);
        }
        c->RemoveClothing(ClothingType::head);
    }
    net.steps(2);
    {
        plat::DeviceScope scope(net.device(1));
        net.client(1).joinRoom("room");
    }
    ASSERT_TRUE(net.stepUntil([&] { return net.client(1).inRoom(); }));
    // The joiner loads the map after entering the room; the steps that follow let the body and its
    // look arrive.
    net.loadScene(1, "Inventory");
    net.steps(5);
    plat::DeviceScope scope(net.device(1));
    auto* copy = net.device(1).engine().findObjectOfType<ClothingManager>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*copy->SerializeIDData(), (plat::StringArray{"shirt2", "", "", "", "", ""}));
    EXPECT_EQ(copy->rend->sharedMaterials()[1]->name, "Shirt2");
    EXPECT_TRUE(copy->hairParent->activeSelf());
}

TEST_F(Clothing, SavedAndRestoredThroughTheProfile) {
    owner([&](ClothingManager& c, InventoryManager& inv) {
        auto hat = make("hat");
        // A recognisable id, to tell this very hat from a new one built from the same definition.
        hat->instanceId = 42;
        inv.addItem(hat);
        c.AddClothing(hat);
        c.SaveData();
        auto saved = PlayerProfile::current->clothing;
        ASSERT_EQ(saved->size(), 6u);
        // The profile stores the item's own full record at the index of its slot, not just its id.
        EXPECT_EQ((*saved)[2], hat->serializeData());

        c.RemoveAllClothing();
        // Taking the hat off put it in the inventory. Emptying that leaves the records below as
        // the one source for the hat checked afterwards.
        inv.deserializeData(std::make_shared<ValueArray>());
        // The slot comes from the definition, not the record's position; a record that is not
        // clothing is skipped with a line.
        auto records = std::make_shared<ValueArray>(ValueArray{
            (*saved)[2], Value(ValueArray{Value("wood"), Value(1), Value(), Value()}), Value()});
        c.DeserializeData(records);
        // The hat was first in the records but lands in slot 2, with its id intact.
        EXPECT_EQ(c.wornItems[2]->instanceId, 42);
        EXPECT_EQ(*c.SerializeIDData(), (plat::StringArray{"", "", "hat", "", "", ""}));
        EXPECT_TRUE(net.device(0).log().contains("not clothing"));
        c.DeserializeData(nullptr);
        EXPECT_TRUE(net.device(0).log().contains("data is null "));
        // A null record list is logged and leaves the worn items as they were.
        EXPECT_EQ(c.wornItems[2]->instanceId, 42);
    });
}

}  // namespace
