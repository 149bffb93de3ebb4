// Shots across a host and two clients: the owner's shot replays its sound, muzzle flash and
// holder kick on both other copies, and a shot call from anyone but the owner is dropped.

#include <gtest/gtest.h>

#include <string>

#include "game/items/GunsManager.h"
#include "game/items/InventoryManager.h"
#include "game/items/ItemsManager.h"
#include "game/items/MobileControlsUIHandler.h"
#include "game/items/itemsDatabase.h"
#include "game/player/MobileInput.h"
#include "game/registry.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/log.h"
#include "platform/core/scene_files.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "tests/game/items/guns_scene.h"
#include "tests/game/items/held_items_scene.h"
#include "tests/support/net_harness.h"

namespace {

// Device 0 hosts, devices 1 and 2 join, and device 1 owns the body. The copies array is indexed by
// device, so copies[1] stays null and the loops visit only 0 and 2. Code that touches a device's
// objects or statics runs inside a DeviceScope for that device, since input and the inventory
// instance are looked up through the current one.
class GunsNet : public ::testing::Test {
  protected:
    GunsNet() {
        net.useAuthoredData(buildGameRegistry());
        net.registerScene("HeldMap", held_test::buildMap);
        for (size_t i = 0; i < net.size(); ++i)
            guns_test::registerGunModel(net.device(i).engine());
    }
    // The joining and arming are done here and not in the constructor because the ASSERT macros
    // return from the function they stand in, which a constructor does not allow.
    void SetUp() override {
        ASSERT_TRUE(net.hostAndJoin("room", "HeldMap"));
        for (size_t i = 0; i < net.size(); ++i) {
            plat::DeviceScope scope(net.device(i));
            guns_test::giveGunsTheModel();
        }
        // Client 1 owns the body and holds an armed rifle.
        plat::DeviceScope scope(net.device(1));
        // Spawned through client 1's network, which makes device 1 the owner and gives the other
        // devices their copies.
        plat::GameObject* body =
            net.client(1).instantiate("Player", {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
        owner = body->getComponent<GunsManager>();
        net.steps(3);
        auto rifle = std::dynamic_pointer_cast<GunInstance>(
            itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("rifle")));
        rifle->ammo = 30;
        InventoryManager* inv = InventoryManager::instance->get();
        ASSERT_TRUE(inv->addItem(rifle));
        inv->equipItem(rifle);
        // Leaves time for the gun to become ready on the owner and for the equip call to reach the
        // other devices; both are asserted next.
        net.steps(30);
        ASSERT_TRUE(owner->canShoot);
        for (size_t i : {0u, 2u}) {
            // Nested inside the scope of device 1, which is current again when each pass ends.
            plat::DeviceScope other(net.device(i));
            copies[i] = net.copyOn<GunsManager>(i, owner);
            ASSERT_NE(copies[i], nullptr);
            ASSERT_NE(copies[i]->currentGunItem, nullptr);
            // Forgets sounds played while the gun was being equipped, because the tests compare
            // the whole list of played sounds.
            copies[i]->itemAudioSource->clearJournal();
        }
    }
    void TearDown() override {
        // Input is kept for each device, so each is cleared under its own scope, even when a test
        // stopped with the button still pressed.
        for (size_t i = 0; i < net.size(); ++i) {
            plat::DeviceScope scope(net.device(i));
            MobileInput::ClearAll();
        }
    }

    test::NetDevices net{3};
    GunsManager* owner = nullptr;
    GunsManager* copies[3] = {};
};

TEST_F(GunsNet, AShotReplaysItsEffectsOnTheOtherCopies) {
    for (size_t i : {0u, 2u}) {
        plat::DeviceScope scope(net.device(i));
        ASSERT_NE(copies[i]->muzzleFlash, nullptr);
        // The flash must be off beforehand, or finding it on later would not show that the shot
        // lit it.
        EXPECT_FALSE(copies[i]->muzzleFlash->activeSelf());
    }
    {
        plat::DeviceScope scope(net.device(1));
        // Pressed on the owner's device alone and released after one step, so exactly one round
        // goes: 30 becomes 29.
        MobileInput::primaryActionInput = true;
    }
    net.step();
    {
        plat::DeviceScope scope(net.device(1));
        MobileInput::primaryActionInput = false;
    }
    net.step();
    {
        plat::DeviceScope scope(net.device(1));
        EXPECT_EQ(owner->currentGun->ammo, 29);
    }
    for (size_t i : {0u, 2u}) {
        SCOPED_TRACE("device " + std::to_string(i));
        plat::DeviceScope scope(net.device(i));
        // Compares the full list, so a shot replayed twice on a copy would fail as well as one not
        // replayed.
        EXPECT_EQ(copies[i]->itemAudioSource->played(), (std::vector<std::string>{"ShotRifle"}));
        EXPECT_TRUE(copies[i]->muzzleFlash->activeSelf());
        EXPECT_EQ(copies[i]->gunParentAnim->currentState(), "WeaponParentRifleShoot");
    }
    // The flash is short-lived: ten steps later it has to be off again on the copies.
    net.steps(10);
    for (size_t i : {0u, 2u}) {
        plat::DeviceScope scope(net.device(i));
        EXPECT_FALSE(copies[i]->muzzleFlash->activeSelf());
    }
}

TEST_F(GunsNet, AShotCallFromAnyoneButTheOwnerIsDropped) {
    // The host is tried as well as the other client, so hosting the room gives no right to fire
    // another player's gun. Each call goes to the others: the one from device 0 reaches 1 and 2,
    // the one from device 2 reaches 0 and 1, so every device receives at least one.
    for (size_t forger : {0u, 2u}) {
        plat::DeviceScope scope(net.device(forger));
        // The sender's own copy of the body's view, found by the id it shares with the owner's.
        plat::net::NetworkView* view = net.client(forger).findView(owner->pv->viewId());
        view->rpc("SyncSingleShot", plat::net::RpcTarget::Others, {});
    }
    net.steps(3);
    for (size_t i : {0u, 2u}) {
        plat::DeviceScope scope(net.device(i));
        EXPECT_TRUE(copies[i]->itemAudioSource->played().empty());
        EXPECT_FALSE(copies[i]->muzzleFlash->activeSelf());
    }
    plat::DeviceScope scope(net.device(1));
    EXPECT_TRUE(owner->itemAudioSource->played().empty());
    // The owner received both calls, and neither may cost it a round.
    EXPECT_EQ(owner->currentGun->ammo, 30);
}

// The gun buttons belong to the owner's screen: the other copies drop their object, and a
// layout call on a component of another player's body is refused.
TEST_F(GunsNet, TheGunButtonsLeaveEveryCopyButTheOwners) {
    {
        plat::DeviceScope scope(net.device(1));
        EXPECT_NE(owner->gameObject().findChild("MobileControls"), nullptr);
    }
    for (size_t i : {0u, 2u}) {
        plat::DeviceScope scope(net.device(i));
        plat::GameObject& body = copies[i]->gameObject();
        EXPECT_EQ(body.findChild("MobileControls"), nullptr);
        // A handler is put on the copy by hand and tied to a view that this device does not own,
        // which is the case SetGunUi has to refuse.
        auto* stray = body.addComponent<MobileControlsUIHandler>();
        stray->pv = body.getComponent<plat::net::NetworkView>();
        plat::GameObject* reload = net.device(i).engine().createObject("Reload");
        stray->reloadButton = reload;
        stray->SetGunUi(false);
        // A new object starts active, so the button still being active after a call with false
        // shows that the refusal came before any change to it.
        EXPECT_TRUE(reload->activeSelf());
        EXPECT_TRUE(net.device(i).log().contains("called gun UI for other pv than mine"));
    }
}

// A client that joins after the gun was equipped learns it from the buffered equip call and
// replays the owner's next shot.
TEST(GunsLateJoin, ALateJoinerReplaysTheShotsOfTheGunHeldBeforeItCame) {
    test::NetDevices net{3};
    net.useAuthoredData(buildGameRegistry());
    net.registerScene("HeldMap", held_test::buildMap);
    for (size_t i = 0; i < net.size(); ++i)
        guns_test::registerGunModel(net.device(i).engine());
    ASSERT_TRUE(net.host("room", "HeldMap"));
    ASSERT_TRUE(net.join(1, "room", "HeldMap"));
    net.steps(2);
    GunsManager* owner = nullptr;
    {
        plat::DeviceScope scope(net.device(1));
        guns_test::giveGunsTheModel();
        owner = net.client(1)
                    .instantiate("Player", {0, 0.05f, 0}, glm::quat(1, 0, 0, 0))
                    ->getComponent<GunsManager>();
        net.steps(3);
        auto pistol = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("pistol"));
        InventoryManager* inv = InventoryManager::instance->get();
        ASSERT_TRUE(inv->addItem(pistol));
        inv->equipItem(pistol);
    }
    // The equip is long finished when device 2 joins, so that device cannot have received the call
    // live.
    net.steps(30);
    ASSERT_TRUE(net.join(2, "room", "HeldMap"));
    net.steps(5);
    GunsManager* late = nullptr;
    {
        plat::DeviceScope scope(net.device(2));
        late = net.copyOn<GunsManager>(2, owner);
        ASSERT_NE(late, nullptr);
        // A copy that had not learned the gun would have no item here.
        ASSERT_NE(late->currentGunItem, nullptr);
        EXPECT_EQ(late->currentGunItem->id, "pistol");
    }
    {
        plat::DeviceScope scope(net.device(1));
        ASSERT_TRUE(owner->canShoot);
        // The button stays pressed for all three steps, yet one sound is expected. The list was
        // not cleared beforehand, so replaying the equip must not have added a sound either.
        MobileInput::primaryActionInput = true;
    }
    net.steps(3);
    plat::DeviceScope scope(net.device(2));
    EXPECT_EQ(late->itemAudioSource->played(), (std::vector<std::string>{"ShotPistol"}));
}

}  // namespace
