/*
 * Checks the counter that hands out item instance ids and the scene component that stores it in
 * the save. The counter is static but kept per device, so getId works with or without the
 * component and carries on across scene loads. The component copies the counter into the current
 * world when updateSave is called, and it stays in the scene only on a host, which includes a
 * device in offline mode. Tests with several devices open a DeviceScope first, because the scope
 * decides whose counter the static names refer to.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/common/InstanceIdsManager.h"
#include "game/save/SaveData.h"
#include "platform/core/engine.h"
#include "platform/net/client.h"
#include "tests/support/harness.h"
#include "tests/support/net_harness.h"

namespace {

// "Map" holds the component and "Menu" does not, so going from one to the other removes the
// component while the counter must live on.
void registerMap(plat::Engine& engine) {
    engine.registerScene(
        "Map", [](plat::Engine& e) { e.createObject("Ids")->addComponent<InstanceIdsManager>(); });
    engine.registerScene("Menu", [](plat::Engine& e) { e.createObject("Menu"); });
}

TEST(InstanceIdsManagerTest, CountsFromOneAndOnFromARestoredValue) {
    test::MultiDevice devices(2);
    {
        plat::DeviceScope scope(devices[0]);
        EXPECT_EQ(InstanceIdsManager::getId(), 1);
        EXPECT_EQ(InstanceIdsManager::getId(), 2);
        // The stored value is the last id given out: getId adds one and then returns, so 41 gives
        // 42. A restore must therefore write the last used id, not the next free one.
        InstanceIdsManager::instance_id = 41;  // the host restored the world's counter
        EXPECT_EQ(InstanceIdsManager::getId(), 42);

        // The counter belongs to the device, not to the scene.
        registerMap(devices[0].engine());
        devices[0].engine().loadScene("Map");
        devices[0].engine().loadScene("Menu");
        EXPECT_EQ(InstanceIdsManager::getId(), 43);

        InstanceIdsManager::instance_id = std::numeric_limits<int32_t>::max();
        // Past the largest int32_t the counter wraps to the smallest, so ids can be negative.
        EXPECT_EQ(InstanceIdsManager::getId(), std::numeric_limits<int32_t>::min());
    }
    plat::DeviceScope scope(devices[1]);
    EXPECT_EQ(InstanceIdsManager::getId(), 1);  // another device counts on its own
}

TEST(InstanceIdsManagerTest, UpdateSaveWritesTheCounterIntoTheCurrentWorld) {
    test::DeviceFixture fx;
    fx.device().subsystem<plat::net::Client>().setOfflineMode(true);
    registerMap(fx.engine());
    fx.engine().loadScene("Map");
    auto* ids = fx.engine().findObjectOfType<InstanceIdsManager>();
    ASSERT_NE(ids, nullptr);
    InstanceIdsManager::instance_id = 7;
    // The save takes the last id given out, 7, and does not use up a new one.
    ids->updateSave();
    EXPECT_EQ(SaveData::current->serverData->itemInstanceId, 7);

    SaveData::current->serverData = nullptr;  // a world file that held no server data
    InstanceIdsManager::getId();
    // With no server data present, updateSave creates it before writing. The getId call above
    // moved the counter from 7 to 8.
    ids->updateSave();
    ASSERT_NE(SaveData::current->serverData, nullptr);
    EXPECT_EQ(SaveData::current->serverData->itemInstanceId, 8);
}

TEST(InstanceIdsManagerTest, StaysOnlyOnTheHostButIdsWorkEverywhere) {
    {
        test::DeviceFixture fx;  // not connected: not the host
        registerMap(fx.engine());
        fx.engine().loadScene("Map");
        fx.step();
        EXPECT_EQ(fx.engine().findObjectOfType<InstanceIdsManager>(), nullptr);
        EXPECT_NE(fx.engine().find("Ids"), nullptr);  // only the component goes
        EXPECT_EQ(InstanceIdsManager::getId(), 1);
    }
    {
        test::DeviceFixture fx;  // single-player, before and inside its room
        auto& client = fx.device().subsystem<plat::net::Client>();
        // Offline mode alone makes the device count as host, so the component stays even before a
        // room exists; the second load checks the same from inside the room.
        client.setOfflineMode(true);
        registerMap(fx.engine());
        fx.engine().loadScene("Map");
        fx.step();
        EXPECT_NE(fx.engine().findObjectOfType<InstanceIdsManager>(), nullptr);
        ASSERT_TRUE(client.createRoom("solo", {}));
        fx.engine().loadScene("Map");
        fx.step();
        EXPECT_NE(fx.engine().findObjectOfType<InstanceIdsManager>(), nullptr);
    }
    test::NetDevices net(2);
    for (size_t i = 0; i < net.size(); ++i)
        registerMap(net.device(i).engine());
    // Device 0 hosts and device 1 joins, both ending up in "Map".
    ASSERT_TRUE(net.hostAndJoin("room", "Map"));
    net.steps(2);
    plat::DeviceScope host(net.device(0));
    EXPECT_NE(net.device(0).engine().findObjectOfType<InstanceIdsManager>(), nullptr);
    // This inner scope takes over from the host's, so the getId below uses the second device's own
    // counter, which still starts at 1.
    plat::DeviceScope client(net.device(1));
    EXPECT_EQ(net.device(1).engine().findObjectOfType<InstanceIdsManager>(), nullptr);
    EXPECT_EQ(InstanceIdsManager::getId(), 1);
}

}  // namespace
