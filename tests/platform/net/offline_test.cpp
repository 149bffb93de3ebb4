// Offline mode: connected, master, a room joined at once, calls and objects local.

#include <gtest/gtest.h>

#include "tests/platform/net/probe.h"

namespace {

using namespace net_test;
using plat::Value;
using Calls = std::vector<std::string>;

// Trio is built with join off, so none of its three devices is connected; the test drives device 0
// alone. The events list records the order of the callbacks, which is compared once after the room
// opens and again after leaving it.
TEST(Offline, RoomsCallsAndObjectsStayOnTheDevice) {
    Trio t({}, false);
    Client& c = t.client(0);
    std::vector<std::string> events;
    c.onConnectedToMaster.subscribe([&] { events.push_back("master"); });
    c.onCreatedRoom.subscribe([&] { events.push_back("created"); });
    c.onJoinedRoom.subscribe([&] { events.push_back("joined"); });
    c.onLeftRoom.subscribe([&] { events.push_back("left"); });
    c.onDisconnected.subscribe([&](DisconnectCause) { events.push_back("disconnected"); });

    c.setOfflineMode(true);
    EXPECT_TRUE(c.isConnected());
    RoomOptions options;
    options.customProperties = {{"p", Value(false)}};
    t.net.steps(1);
    EXPECT_TRUE(c.createRoom("solo", options));
    EXPECT_TRUE(c.inRoom());  // at once, with its properties
    EXPECT_EQ(c.room()->properties.at("p"), Value(false));
    EXPECT_TRUE(c.isMasterClient());
    EXPECT_EQ(c.localActor(), 1);
    // The scene is loaded by hand here; its view kManagerView and the Probe on it come from
    // buildMap and receive the calls below.
    t.net.loadScene(0, "Map");
    t.net.steps(1);
    EXPECT_EQ(events, (Calls{"master", "created", "joined"}));

    NetworkView* manager = c.findView(kManagerView);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isMine());
    manager->rpc("mark", RpcTarget::All, {Value(1)});
    manager->rpc("mark", RpcTarget::Host, {Value(2)});
    manager->rpc("mark", RpcTarget::Others, {Value(3)});
    manager->rpc("masterOnly", RpcTarget::AllBuffered, {Value(4)});
    // Others reaches nobody in a room of one, so "mark 3" is absent, while All, Host and
    // AllBuffered each run here. In "master 4 from 1m here", Probe::from wrote actor 1, "m" for a
    // master sender and "here" for a local call.
    EXPECT_EQ(t.calls(0, kManagerView), (Calls{"mark 1", "mark 2", "master 4 from 1m here"}));
    GameObject* body = c.instantiate("Body", glm::vec3(0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->getComponent<NetworkView>()->isMine());
    EXPECT_NE(c.instantiateRoomObject("Body", glm::vec3(0), glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(c.setRoomProperties({{"g", Value(true)}}));
    EXPECT_EQ(c.room()->properties.at("g"), Value(true));
    // The test service saw no connection, although a room, calls and two spawned objects were
    // used.
    EXPECT_EQ(t.net.service().service().connectionCount(), 0u);

    // Disconnecting also ends offline mode, and the room is left before the disconnect is
    // reported.
    c.disconnect();  // leaving single-player play
    t.net.steps(1);
    EXPECT_FALSE(c.offlineMode());
    EXPECT_FALSE(c.isConnected());
    EXPECT_EQ(events, (Calls{"master", "created", "joined", "left", "disconnected"}));
}

// Here the three devices are connected first; the switch is then refused with a log line and the
// mode stays off.
TEST(Offline, CannotStartWhileConnected) {
    Trio t({}, false);
    ASSERT_TRUE(t.net.connectAll());
    t.client(0).setOfflineMode(true);
    EXPECT_FALSE(t.client(0).offlineMode());
    EXPECT_TRUE(t.logged(0, "offline mode cannot start while connected"));
}

}  // namespace
