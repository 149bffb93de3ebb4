// Connection, lobby and rooms with a host and two clients on the in-process service.

#include <gtest/gtest.h>

#include <limits>

#include "tests/platform/net/probe.h"

namespace {

using namespace net_test;
using plat::Value;

// Every room-list update a client received, flattened to "name n/max open|closed [props]".
struct ListWatcher {
    // One inner list for each callback, so the size counts updates, and an update without rooms
    // would still add an empty list.
    std::vector<std::vector<std::string>> updates;
    // The handler captures this and is never unsubscribed, so a watcher must stay where it was
    // built for as long as the client can raise the event.
    explicit ListWatcher(Client& c) {
        c.onRoomListUpdate.subscribe([this](const std::vector<RoomInfo>& rooms) {
            std::vector<std::string> u;
            for (auto& r : rooms) {
                std::string s = r.name;
                // For a removed room only the name is recorded, as in "public removed"; its counts
                // and properties are left out.
                if (r.removed) {
                    s += " removed";
                } else {
                    s += " " + std::to_string(r.playerCount) + "/" + std::to_string(r.maxPlayers) +
                         (r.open ? " open" : " closed");
                    for (auto& [k, v] : r.properties)
                        s += " " + k + "=" + v.debugString();
                }
                u.push_back(s);
            }
            updates.push_back(u);
        });
    }
};

// Three properties, of which only "v" and "t" are named for the lobby; "p" is there to show that
// the rest can be seen only from inside the room. Three places are just enough for a host and two
// clients.
RoomOptions hosted(bool visible = true) {
    RoomOptions o;
    o.maxPlayers = 3;
    o.visible = visible;
    o.customProperties = {{"v", Value("1.0")}, {"t", Value(45)}, {"p", Value(true)}};
    o.lobbyProperties = {"v", "t"};
    return o;
}

TEST(Rooms, ConnectIsIdempotentAndRegionFollowsTheSettings) {
    test::NetDevices net(1);
    Client& c = net.client(0);
    auto s = test::NetDevices::settings();
    s.fixedRegion = "us";
    int connected = 0;
    c.onConnectedToMaster.subscribe([&] { ++connected; });
    EXPECT_EQ(c.currentRegion(), "eu");  // before connecting: the settings' default
    // The settings are assigned without connecting, and the region follows at once. The connect()
    // without arguments below then uses them.
    c.settings() = s;
    EXPECT_EQ(c.currentRegion(), "us");  // or their fixed region
    c.connect();
    EXPECT_FALSE(c.connect(s));  // still connecting
    net.steps(5);
    // Exactly one callback: the second connect() was turned down with false and started nothing of
    // its own.
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(c.state(), ClientState::ConnectedToMaster);
    EXPECT_EQ(c.currentRegion(), "us");
    // Refused again, this time because the client is already connected.
    EXPECT_FALSE(c.connect(s));

    std::vector<DisconnectCause> causes;
    c.onDisconnected.subscribe([&](DisconnectCause cause) { causes.push_back(cause); });
    c.disconnect();
    net.steps(2);
    EXPECT_EQ(causes, std::vector<DisconnectCause>{DisconnectCause::ClientRequest});
    EXPECT_FALSE(c.isConnected());
}

TEST(Rooms, HandshakeRefusalsAndNoServiceEndInADisconnectWithAReason) {
    // Declared before the devices, so it is destroyed after them and the client's pointer to it
    // stays good to the end.
    plat::net::LocalService euOnly({"eu"});
    test::NetDevices net(2);
    std::vector<DisconnectCause> causes;
    net.client(0).onDisconnected.subscribe([&](DisconnectCause c) { causes.push_back(c); });
    net.client(0).useConnector(&euOnly);
    auto s = test::NetDevices::settings();
    // The service above knows only "eu", so the handshake itself is refused, and the message names
    // the region that was asked for.
    s.region = "asia";
    net.client(0).connect(s);
    // With no connector there is nothing to reach, so the attempt ends in CannotConnect, where the
    // other client, which did reach a service, gets Refused.
    net.client(1).useConnector(nullptr);
    net.client(1).connect(test::NetDevices::settings());
    net.steps(3);
    EXPECT_EQ(causes, std::vector<DisconnectCause>{DisconnectCause::Refused});
    EXPECT_NE(net.client(0).lastDisconnectMessage().find("region 'asia'"), std::string::npos);
    EXPECT_EQ(net.client(1).lastDisconnectCause(), DisconnectCause::CannotConnect);
    EXPECT_FALSE(net.client(1).isConnected());
}

TEST(Rooms, LobbyListsVisibleRoomsWithLobbyPropertiesThenChangesOnly) {
    // With false here the test connects the clients and makes the rooms itself, which lets it
    // choose who is in a room and who watches the lobby.
    Trio t({}, false);
    auto& net = t.net;
    ASSERT_TRUE(net.connectAll());
    t.client(0).createRoom("public", hosted());
    t.client(0).createRoom("again", hosted());  // while joining: refused at once
    net.steps(2);
    t.client(0).setRoomOpen(false);
    t.client(2).createRoom("secret", hosted(false));
    net.steps(2);

    ListWatcher lobby(t.client(1));
    // The watcher joins after "public" was closed, so its first update is the whole list in its
    // present state: one player of three, closed.
    t.client(1).joinLobby();
    net.steps(2);
    ASSERT_TRUE(t.client(1).inLobby());
    ASSERT_EQ(lobby.updates.size(), 1u);
    // "p" is not lobby-visible; the hidden room is not listed at all.
    EXPECT_EQ(lobby.updates[0], std::vector<std::string>{"public 1/3 closed t=45 v=\"1.0\""});

    // Reopening changes one room, and the second update carries that room alone.
    t.client(0).setRoomOpen(true);
    net.steps(2);
    ASSERT_EQ(lobby.updates.size(), 2u);
    EXPECT_EQ(lobby.updates[1], std::vector<std::string>{"public 1/3 open t=45 v=\"1.0\""});

    // The private room is joined by name; hiding and emptying rooms removes them.
    t.client(1).joinRoom("secret");
    net.steps(2);
    EXPECT_TRUE(t.client(1).inRoom());
    // The property kept out of the lobby list is there once the client is inside the room.
    EXPECT_EQ(t.client(1).room()->properties.at("p"), Value(true));
    t.client(1).leaveRoom();
    net.steps(2);
    // Back in the lobby after its time in a room, so that the client is there to hear of the
    // removal that follows.
    t.client(1).joinLobby();
    net.steps(2);
    // Client 0 was alone in "public", so its leaving empties the room and takes it off the list.
    t.client(0).leaveRoom();
    net.steps(3);
    // Joining the lobby again may add a list of its own, so the number of updates is only bounded
    // from below and the last one is compared.
    ASSERT_GE(lobby.updates.size(), 3u);
    EXPECT_EQ(lobby.updates.back(), std::vector<std::string>{"public removed"});
}

TEST(Rooms, TheCreatorSeesItsRoomWhenTheCreatedCallbackRuns) {
    Trio t({}, false);
    ASSERT_TRUE(t.net.connectAll());
    Client& host = t.client(0);
    std::vector<std::string> seen;
    // The room must be filled in before this callback runs, and the creator must already be able
    // to change it: the close sent from in here is what later turns client 1 away.
    host.onCreatedRoom.subscribe([&] {
        seen.push_back(host.room() ? "created in " + host.room()->name : "created, no room");
        host.setRoomOpen(false);  // as the launcher does until its world is loaded
    });
    host.onJoinedRoom.subscribe([&] { seen.push_back("joined"); });
    host.createRoom("r", {});
    t.net.steps(3);
    // Created comes before joined, each once.
    EXPECT_EQ(seen, (std::vector<std::string>{"created in r", "joined"}));
    EXPECT_FALSE(host.room()->open);
    int code = 0;
    t.client(1).onJoinRoomFailed.subscribe([&](int k, const std::string&) { code = k; });
    t.client(1).joinRoom("r");
    t.net.steps(2);
    EXPECT_EQ(code, static_cast<int>(RoomError::RoomClosed));
}

TEST(Rooms, JoinAndCreateFailuresCarryCodeAndMessage) {
    Trio t({}, false);
    auto& net = t.net;
    ASSERT_TRUE(net.connectAll());
    RoomOptions two;
    // The host and client 1 fill the two places, leaving client 2 as the one who is refused.
    two.maxPlayers = 2;
    t.client(0).createRoom("full", two);
    net.steps(2);
    t.client(1).joinRoom("full");
    net.steps(2);
    ASSERT_TRUE(t.client(1).inRoom());

    struct Case {
        std::string room;
        RoomError code;
        std::string text;
    };
    for (const Case& c : {Case{"full", RoomError::RoomFull, "is full"},
                          Case{"nowhere", RoomError::RoomNotFound, "No room named 'nowhere'"}}) {
        // Fresh for each case, so a callback that never came would leave 0 and fail instead of
        // passing on the previous result.
        int code = 0;
        std::string message;
        auto token = t.client(2).onJoinRoomFailed.subscribe([&](int k, const std::string& m) {
            code = k;
            message = m;
        });
        t.client(2).joinRoom(c.room);
        net.steps(2);
        EXPECT_EQ(code, static_cast<int>(c.code)) << c.room;
        EXPECT_NE(message.find(c.text), std::string::npos) << message;
        // A failed join puts the client back to ConnectedToMaster, from where the next case can
        // try again.
        EXPECT_EQ(t.client(2).state(), ClientState::ConnectedToMaster);
        // The handler refers to this pass's code and message, so it has to go before they do.
        t.client(2).onJoinRoomFailed.unsubscribe(token);
    }
    int createCode = 0;
    t.client(2).onCreateRoomFailed.subscribe([&](int k, const std::string&) { createCode = k; });
    // Clients 0 and 1 still hold "full" open, so the name is taken; the default options play no
    // part.
    t.client(2).createRoom("full", {});
    net.steps(2);
    EXPECT_EQ(createCode, static_cast<int>(RoomError::RoomExists));
}

TEST(Rooms, PlayersPropertiesAndCallbacksInOrder) {
    Trio t(hosted());
    ASSERT_TRUE(t.ok);
    std::vector<std::string> seen;
    t.client(1).onPlayerLeftRoom.subscribe(
        [&](const Player& p) { seen.push_back("left " + p.nickname); });
    t.client(1).onRoomPropertiesUpdate.subscribe(
        [&](const Properties& p) { seen.push_back("props " + std::to_string(p.size())); });

    // Actor numbers start at 1 and follow the joining order, so device i is actor i + 1: index 2
    // is actor 3, nicknamed "player2". All three devices must agree on this.
    for (size_t i = 0; i < 3; ++i) {
        auto players = t.client(i).players();
        ASSERT_EQ(players.size(), 3u);
        EXPECT_EQ(players[0].actor, 1);
        EXPECT_TRUE(players[0].isMaster);
        EXPECT_EQ(players[2].nickname, "player2");
        EXPECT_EQ(t.client(i).localActor(), static_cast<int>(i) + 1);
        // Properties reach a joining client at once.
        EXPECT_EQ(t.client(i).room()->properties.at("v"), Value("1.0"));
    }
    EXPECT_TRUE(t.client(0).isMasterClient());

    // Setting a property to a null value removes its key. The removal still counts as a change, so
    // the update for "g" and "t" together is seen as "props 2".
    t.client(0).setRoomProperties({{"g", Value(true)}, {"t", Value()}});
    t.net.steps(2);
    EXPECT_EQ(t.client(1).room()->properties.count("t"), 0u);
    EXPECT_EQ(t.client(2).room()->properties.at("g"), Value(true));

    t.client(2).leaveRoom();
    t.net.steps(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"props 2", "left player2"}));
    EXPECT_EQ(t.client(1).room()->playerCount, 2);
}

TEST(Rooms, HostLeavingSwitchesTheMasterToTheLowestActor) {
    Trio t;
    ASSERT_TRUE(t.ok);
    // Both remaining clients write here. When actor 1 leaves, actors 2 and 3 are left, and each
    // client is told once that the master is now 2, which gives {2, 2}.
    std::vector<int> switched;
    for (size_t i = 1; i < 3; ++i) {
        t.client(i).onMasterClientSwitched.subscribe(
            [&](const Player& p) { switched.push_back(p.actor); });
    }
    t.client(0).leaveRoom();
    t.net.steps(3);
    EXPECT_FALSE(t.client(0).inRoom());
    EXPECT_EQ(switched, (std::vector<int>{2, 2}));
    EXPECT_TRUE(t.client(1).isMasterClient());
    EXPECT_EQ(t.client(2).masterClient()->nickname, "player1");
}

TEST(Rooms, OnlyTheMasterChangesTheRoomOrClosesConnections) {
    Trio t;
    ASSERT_TRUE(t.ok);
    // Client-side refusals, then the same requests written by hand past the client.
    EXPECT_FALSE(t.client(1).setRoomProperties({{"v", Value("evil")}}));
    EXPECT_FALSE(t.client(1).setRoomOpen(false));
    // Bytes put straight on the link skip the client's own checks, so it is the service's rule
    // that is tested from here on.
    t.net.link(1)->injectUp(
        plat::net::encode(UpMessage(up::SetProperties{{{"v", Value("evil")}}})));
    t.net.link(1)->injectUp(plat::net::encode(UpMessage(up::SetRoomFlags{false, false})));
    // Actor 3 is client 2, which must still be in the room afterwards.
    t.net.link(1)->injectUp(plat::net::encode(UpMessage(up::CloseConnection{3})));
    t.net.steps(3);
    EXPECT_TRUE(t.net.service().logContains("only the master may change room properties"));
    EXPECT_TRUE(t.net.service().logContains("only the master may open, close or hide"));
    EXPECT_TRUE(t.net.service().logContains("only the master may close a connection"));
    // The room was made without "v", so finding the key on any device would mean that one of the
    // refused changes got through.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.client(i).room()->properties.count("v"), 0u);
        EXPECT_TRUE(t.client(i).room()->open);
    }
    EXPECT_TRUE(t.client(2).inRoom());

    // The host closes a connection once allowed to.
    EXPECT_FALSE(t.client(0).closeConnection(3));
    // Being master is not enough: the same call returned false just before, and goes through only
    // once this switch is on.
    t.client(0).setCloseConnectionAllowed(true);
    std::vector<std::string> events;
    t.client(2).onLeftRoom.subscribe([&] { events.push_back("left room"); });
    t.client(2).onDisconnected.subscribe(
        [&](DisconnectCause c) { events.push_back(causeName(c)); });
    EXPECT_TRUE(t.client(0).closeConnection(3));
    t.net.steps(3);
    // The closed client leaves the room first and then learns that it is disconnected, so a game
    // can clear up its room before it handles the cause.
    EXPECT_EQ(events, (std::vector<std::string>{"left room", "closed by the host"}));
    EXPECT_EQ(t.client(1).players().size(), 2u);
}

TEST(Rooms, PingComesFromTheLinkAndALostLinkLeavesTheRoom) {
    Trio t;
    ASSERT_TRUE(t.ok);
    t.net.link(2)->setPing(351);
    // The value is read from the link at once, without a step in between.
    EXPECT_EQ(t.client(2).ping(), 351);
    std::vector<std::string> events;
    t.client(2).onLeftRoom.subscribe([&] { events.push_back("left room"); });
    t.client(2).onDisconnected.subscribe(
        [&](DisconnectCause c) { events.push_back(causeName(c)); });
    int left = 0;
    t.client(0).onPlayerLeftRoom.subscribe([&](const Player&) { ++left; });
    // A dropped link is reported as a timeout, after the room has been left; the host sees that
    // player leave exactly once.
    t.net.link(2)->drop();
    t.net.steps(2);
    EXPECT_EQ(events, (std::vector<std::string>{"left room", "timeout"}));
    EXPECT_EQ(left, 1);
}

}  // namespace

namespace {

TEST(Rooms, AClientThatStopsTakingMessagesIsDroppedAndTheOthersGoOn) {
    ServiceLimits l;
    // Without message and byte rate limits in the way, the length of the queue is the limit that
    // decides who is dropped.
    l.messageBurst = l.byteBurst = std::numeric_limits<double>::infinity();
    l.queuedMessages = 2000;
    Trio t({}, true, l);
    ASSERT_TRUE(t.ok);
    // Three quarters of the queue: one frame's 1500 calls fit under 2000, two frames' 3000 do not.
    // Device 1 takes its share each frame and stays below the limit, while device 2 lets both pile
    // up.
    const int perFrame = static_cast<int>(l.queuedMessages) * 3 / 4;
    for (int frame = 0; frame < 2; ++frame) {
        // Past the client's own budget, as a modified client would send.
        for (int i = 0; i < perFrame; ++i) {
            t.net.link(0)->injectUp(
                encode(UpMessage(up::Rpc{kManagerView, "mark", RpcTarget::Others, {Value(i)}})));
        }
        t.net.device(0).step(1.0f / 60.0f);
        t.net.device(1).step(1.0f / 60.0f);  // device 2 takes nothing
    }
    // Now device 2 steps too, and finds out that it was dropped and why.
    t.net.steps(2);
    EXPECT_TRUE(t.net.service().logContains("stopped taking messages"));
    EXPECT_EQ(t.client(2).lastDisconnectCause(), DisconnectCause::Timeout);
    EXPECT_NE(t.client(2).lastDisconnectMessage().find("stopped taking messages"),
              std::string::npos);
    EXPECT_TRUE(t.client(1).inRoom());
    // The client that kept up got all 3000 calls, so dropping the slow one cost the others
    // nothing.
    EXPECT_EQ(t.calls(1, kManagerView).size(), static_cast<size_t>(2 * perFrame));
    EXPECT_EQ(t.client(0).players().size(), 2u);
}

}  // namespace

namespace {

// A list larger than one message arrives in pages; the game sees one update with it all.
TEST(Rooms, ALargeRoomListReachesTheLobbyWhole) {
    Trio t({}, false);
    ASSERT_TRUE(t.net.connectAll());
    // Sixty strings of 1000 characters, so at least 60,000 bytes for each room. The value is a
    // lobby property, which puts it into the list itself.
    auto large = [] {
        plat::ValueArray parts(60, Value(std::string(1000, 'p')));
        return Value(std::move(parts));
    };
    // Clients 0 and 1 each host a room of their own, which leaves client 2 outside to watch the
    // lobby.
    for (size_t i = 0; i < 2; ++i) {
        RoomOptions o;
        o.customProperties = {{"v", Value("1.0")}, {"t", large()}};
        o.lobbyProperties = {"v", "t"};
        t.client(i).createRoom("big" + std::to_string(i), o);
    }
    ASSERT_TRUE(t.net.stepUntil([&] { return t.client(0).inRoom() && t.client(1).inRoom(); }));
    std::vector<size_t> sizes;
    t.client(2).onRoomListUpdate.subscribe(
        [&](const std::vector<RoomInfo>& rooms) { sizes.push_back(rooms.size()); });
    t.client(2).joinLobby();
    t.net.steps(3);
    // One entry means one callback, and its value means that both rooms were in it.
    EXPECT_EQ(sizes, std::vector<size_t>{2});
}

TEST(Rooms, ANicknameCannotChangeInsideARoom) {
    Trio t;
    ASSERT_TRUE(t.ok);
    // Refused on the client itself: the call returns false, the old name stays and the reason is
    // logged.
    EXPECT_FALSE(t.client(2).setNickname("player1"));
    EXPECT_EQ(t.client(2).nickname(), "player2");
    EXPECT_TRUE(t.logged(2, "the nickname cannot change inside a room"));
    t.client(2).leaveRoom();
    ASSERT_TRUE(t.net.stepUntil([&] { return !t.client(2).inRoom(); }));
    // Being out of the room is not yet enough; the client waits until it is back at
    // ConnectedToMaster before it renames itself and joins again.
    ASSERT_TRUE(
        t.net.stepUntil([&] { return t.client(2).state() == ClientState::ConnectedToMaster; }));
    EXPECT_TRUE(t.client(2).setNickname("renamed"));
    // Clients 0 and 1 have stayed, so "r" still exists to be joined.
    t.client(2).joinRoom("r");
    ASSERT_TRUE(t.net.stepUntil([&] { return t.client(2).inRoom(); }));
    t.net.steps(2);
    // Looked up by the client's present actor number, since joining again may have given it a new
    // one.
    EXPECT_EQ(t.client(0).player(t.client(2).localActor())->nickname, "renamed");
}

}  // namespace
