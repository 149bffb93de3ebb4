/*
 * Checks the table that links each player's body to an actor number and a user name. A test
 * component on the body prefab adds the body to the table when it starts and removes it when it is
 * destroyed, so spawning and destroying through the network client drives the table. The table has
 * a fixed number of slots taken from the room's maximum, and a free slot has id -1. The solo tests
 * cover filling, freeing and reusing slots on one offline device, and the last test checks that
 * three connected devices build matching tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/PlayerInstancesManager.h"
#include "platform/core/engine.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"
#include "tests/support/harness.h"
#include "tests/support/net_harness.h"

namespace {

using plat::GameObject;
using plat::net::NetworkView;

// Registers its body as the player body does: when it starts, and out again when destroyed.
struct Registrant : plat::Component {
    void start() override {
        // Both hooks look the manager up each time and accept that there is none, since a body can
        // start or be destroyed while no map with a manager is loaded.
        if (auto* m = PlayerInstancesManager::instance->get())
            m->AddPlayerInstance(getComponent<NetworkView>(), &gameObject());
    }
    void onDestroy() override {
        if (auto* m = PlayerInstancesManager::instance->get())
            m->RemovePlayerInstance(&gameObject());
    }
};

// The prefab and the scene must be registered on each device before a body is instantiated or the
// map is loaded there.
void registerBodyAndMap(plat::Engine& engine) {
    engine.registerPrefab("Body", [](GameObject& root) {
        root.addComponent<NetworkView>();
        root.addComponent<Registrant>();
    });
    engine.registerScene("Map", [](plat::Engine& e) {
        e.createObject("Players")->addComponent<PlayerInstancesManager>();
    });
}

// One offline device in its own room.
class SoloTest : public ::testing::Test {
  protected:
    // The order matters: offline mode comes first so that createRoom succeeds without a
    // connection, and the room exists before the map loads so that the manager can size its table
    // from maxPlayers. Here 0 gives one slot and 3 gives three.
    void enter(uint8_t maxPlayers) {
        client().setOfflineMode(true);
        client().setNickname("solo");
        plat::net::RoomOptions options;
        options.maxPlayers = maxPlayers;
        ASSERT_TRUE(client().createRoom("world", options));
        registerBodyAndMap(fx.engine());
        fx.engine().loadScene("Map");
        fx.step();
    }
    plat::net::Client& client() { return fx.device().subsystem<plat::net::Client>(); }
    PlayerInstancesManager& manager() { return *PlayerInstancesManager::instance->get(); }
    GameObject* spawn() {
        GameObject* body = client().instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
        // The step lets the body's start run, so the body has already tried to register when spawn
        // returns.
        fx.step();
        return body;
    }
    test::DeviceFixture fx;
};

TEST_F(SoloTest, ARoomWithoutAMaximumHasOneSlot) {
    enter(0);
    ASSERT_EQ(manager().allPlayers.size(), 1u);
    GameObject* first = spawn();
    GameObject* second = spawn();
    EXPECT_EQ(manager().allPlayers[0].id, 1);
    EXPECT_EQ(manager().allPlayers[0].username, "solo");
    EXPECT_EQ(manager().GetIdByGo(first), 1);
    EXPECT_EQ(manager().GetIdByGo(second), -1);  // the table was full: not registered
    // Both bodies belong to the same player, so id 1 and "solo" fit either one; the lookups give
    // the first because it alone holds a slot.
    EXPECT_EQ(manager().GetGoById(1), first);
    EXPECT_EQ(manager().GetGoByUser("solo"), first);
}

TEST_F(SoloTest, FreedSlotsAreSkippedAndReusedInOrder) {
    enter(3);
    ASSERT_EQ(manager().allPlayers.size(), 3u);
    for (const PlayerInstance& slot : manager().allPlayers)
        EXPECT_EQ(slot.id, -1);
    GameObject* a = spawn();
    GameObject* b = spawn();
    ASSERT_EQ(manager().allPlayers[1].go.get(), b);

    // Destroying the body runs the registrant's onDestroy, which frees slot 0 by setting its id to
    // -1.
    client().destroy(a);
    fx.step();
    EXPECT_EQ(manager().allPlayers[0].id, -1);
    EXPECT_EQ(manager().allPlayers[0].username, "solo");  // kept, but no longer found
    // Slot 0 still carries the name "solo", so the search by name has to skip free slots to arrive
    // at b in slot 1.
    EXPECT_EQ(manager().GetGoByUser("solo"), b);
    GameObject* c = spawn();
    EXPECT_EQ(manager().allPlayers[0].go.get(), c);  // the first free slot

    // Nothing for a missing body or view; a body added twice holds two slots, both freed.
    manager().AddPlayerInstance(b->getComponent<NetworkView>(), nullptr);
    manager().AddPlayerInstance(nullptr, b);
    EXPECT_TRUE(fx.device().log().contains("no network view to register Body"));
    // Slots 0 and 1 hold c and b, so the third slot would have shown an entry from either refused
    // call.
    EXPECT_EQ(manager().allPlayers[2].id, -1);
    manager().AddPlayerInstance(b->getComponent<NetworkView>(), b);
    EXPECT_EQ(manager().allPlayers[2].go.get(), b);
    // Removal goes through the whole table instead of stopping at the first match; otherwise slot
    // 2 would still point to b.
    manager().RemovePlayerInstance(b);
    EXPECT_EQ(manager().allPlayers[1].id, -1);
    EXPECT_EQ(manager().allPlayers[2].id, -1);
    EXPECT_EQ(manager().GetIdByGo(b), -1);
    EXPECT_EQ(manager().GetIdByGo(nullptr), -1);
}

TEST_F(SoloTest, ABodyDestroyedWithoutRemovalReadsAsAFreeSlot) {
    enter(2);
    GameObject* loose = fx.engine().createObject("Loose");
    auto* view = spawn()->getComponent<NetworkView>();
    // This frees the slot the body took on spawning, so its view can be registered again with an
    // object that has no registrant. Nothing then calls RemovePlayerInstance when that object is
    // destroyed.
    manager().RemovePlayerInstance(&view->gameObject());
    manager().AddPlayerInstance(view, loose);
    fx.engine().destroy(loose);
    fx.step();
    EXPECT_EQ(manager().GetGoByUser("solo"), nullptr);
    EXPECT_EQ(manager().GetGoById(1), nullptr);
    // The slot was never freed explicitly, yet the next body takes it: a slot whose object is gone
    // counts as free when adding, just as it does in the lookups.
    GameObject* next = spawn();
    EXPECT_EQ(manager().allPlayers[0].go.get(), next);
}

TEST_F(SoloTest, TheInstanceOfAnEarlierMapReadsAsNone) {
    enter(2);
    EXPECT_NE(PlayerInstancesManager::instance->get(), nullptr);
    fx.engine().registerScene("Menu", [](plat::Engine& e) { e.createObject("Menu"); });
    fx.engine().loadScene("Menu");
    // The menu has no manager to replace the old one, so the static reference must itself notice
    // that its target went with the map.
    EXPECT_EQ(PlayerInstancesManager::instance->get(), nullptr);
}

TEST(PlayerInstancesManagerNetTest, EachClientKnowsEveryBodyByActorAndUserName) {
    test::NetDevices net(3);
    for (size_t i = 0; i < net.size(); ++i)
        registerBodyAndMap(net.device(i).engine());
    plat::net::RoomOptions options;
    // Four slots for three players leave one empty, which shows that the table follows the room's
    // maximum and not the number present.
    options.maxPlayers = 4;
    ASSERT_TRUE(net.hostAndJoin("room", "Map", options));
    std::vector<plat::net::ViewId> bodies;
    for (size_t i = 0; i < net.size(); ++i) {
        GameObject* body = net.client(i).instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
        ASSERT_NE(body, nullptr);
        // Each device has its own copy of a body, so pointers cannot be compared between devices;
        // the view id is the same on all of them and finds the local copy later.
        bodies.push_back(body->getComponent<NetworkView>()->viewId());
    }
    // These steps deliver the spawns to the other devices and let every copy start and register
    // there.
    net.steps(4);

    for (size_t d = 0; d < net.size(); ++d) {
        plat::DeviceScope scope(net.device(d));
        auto& m = *PlayerInstancesManager::instance->get();
        ASSERT_EQ(m.allPlayers.size(), 4u);
        for (size_t i = 0; i < net.size(); ++i) {
            GameObject* copy = &net.client(d).findView(bodies[i])->gameObject();
            // Actor numbers count from 1 in joining order while the names count from 0, so device
            // 1 is actor 2 and "player1".
            int actor = static_cast<int>(i) + 1;
            EXPECT_EQ(m.GetGoById(actor), copy) << "device " << d << ", body " << i;
            EXPECT_EQ(m.GetGoByUser("player" + std::to_string(i)), copy);
            EXPECT_EQ(m.GetIdByGo(copy), actor);
        }
    }

    // The second player's body goes: every client forgets it.
    {
        plat::DeviceScope scope(net.device(1));
        // The owner destroys its own body; the steps below carry that to the others, where each
        // copy's onDestroy clears its slot.
        ASSERT_TRUE(net.client(1).destroy(&net.client(1).findView(bodies[1])->gameObject()));
    }
    net.steps(4);
    plat::DeviceScope host(net.device(0));
    auto& m = *PlayerInstancesManager::instance->get();
    EXPECT_EQ(m.GetGoByUser("player1"), nullptr);
    EXPECT_EQ(m.GetGoById(2), nullptr);
    // Freeing the second player's slot must not disturb the entry of the third.
    EXPECT_NE(m.GetGoByUser("player2"), nullptr);
}

}  // namespace
