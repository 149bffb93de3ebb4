// The relay as a separate process, against clients that fill rooms, flood, hold idle
// connections or rename themselves: the limits fall on the sender, long rooms stay
// joinable, and the players who play by the rules keep playing.

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"
#include "platform/net/net_types.h"
#include "platform/net/network_view.h"
#include "platform/net/relay.h"
#include "platform/net/rpc.h"
#include "platform/net/wire.h"
#include "tests/platform/net/process.h"
#include "tests/support/harness.h"

namespace {

using namespace plat::net;
using net_test::Process;
using net_test::slurp;
using plat::Value;
using plat::ValueArray;

// Stands on the manager object of each player and records which calls arrived, so a test can
// compare what was sent with what was delivered.
struct Sink : plat::Component {
    std::vector<int> marks;
    size_t bulks = 0;
    std::vector<std::string> profiles;
    int pongs = 0;
    void mark(int32_t n) { marks.push_back(n); }
    // The condition adds 1 or 0: a null array, or one without exactly 200 parts, is not counted.
    void bulk(std::shared_ptr<ValueArray> parts) { bulks += parts && parts->size() == 200; }
    void profile(std::string id, const RpcInfo& info) {
        profiles.push_back(id + " from " + info.senderNickname);
    }
    // The answer goes to everyone but the player that ran the ping. When a client pings the host,
    // the pong raises that client's own counter and proves the way there and back.
    void ping(int32_t n) {
        gameObject().getComponent<NetworkView>()->rpc("pong", RpcTarget::Others, {Value(n)});
    }
    void pong(int32_t) { ++pongs; }
};

PLAT_COMPONENT(Sink) {
    rpcHandlers(type)
        .on("mark", &Sink::mark)
        .on("bulk", &Sink::bulk)
        .on("profile", &Sink::profile,
            RpcRule::custom<Sink>([](Sink&, const ValueArray& args, const RpcInfo& i) {
                // Runs before the handler: a call whose first argument differs from the sender's
                // nickname never reaches profiles. The first argument must be a string, as it is
                // read without a check.
                return *args[0].asString() == i.senderNickname;
            }))
        .on("ping", &Sink::ping)
        .on("pong", &Sink::pong);
}

std::shared_ptr<const plat::Registry> registry() {
    static const auto shared = plat::Registry::build([](plat::Registry& r) {
        registerNetTypes(r);
        PLAT_REGISTER(r, Sink);
    });
    return shared;
}

constexpr ViewId kManager = 10;

// About 200 kB: two hundred strings of a thousand characters.
Value bulkValue() {
    return Value(ValueArray(200, Value(std::string(1000, 'b'))));
}

// The relay program, its output in a file (a pipe left unread would stall it).
struct Relay {
    // The order of these members matters. logFile needs dir and process needs logFile when they
    // are initialised, and destruction runs backwards, so the relay is stopped before its
    // directory goes away.
    test::TempDir dir;
    std::string logFile = (dir.path() / "relay.txt").string();
    Process process;
    std::string address;

    static std::vector<std::string> withDefaults(std::vector<std::string> extra) {
        // Port 0 lets the system pick a free port, so runs do not collide; the constructor reads
        // the real number from the log. Extra arguments follow the defaults.
        std::vector<std::string> args = {RELAY_BIN, "--port", "0", "--bind", "127.0.0.1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // Waits up to five seconds for the relay to say where it listens. If it never does, address
    // stays empty, which is why each test asserts on it first and prints the log.
    explicit Relay(std::vector<std::string> extra = {})
        : process(Process::start(withDefaults(std::move(extra)), logFile)) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            std::string text = slurp(logFile);
            auto at = text.find("listening on port ");
            // The comma must be there too, or a half-written line could give a cut-off port. The
            // phrase is 18 characters long, so in "listening on port 40123," the five characters
            // from at + 18 become the port.
            if (at != std::string::npos && text.find(',', at) != std::string::npos) {
                address = "127.0.0.1:" + text.substr(at + 18, text.find(',', at) - at - 18);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::string log() { return slurp(logFile); }
};

// Game clients in this process, each on its own device, reaching the relay over loopback.
struct Players {
    test::MultiDevice devices;
    // Makes one device per name, with player i on device i. The join callbacks keep a pointer to
    // this object, so it has to stay where it was built.
    explicit Players(const std::string& address, std::vector<std::string> names)
        : devices(static_cast<int>(names.size())) {
        for (size_t i = 0; i < names.size(); ++i) {
            plat::Device& d = devices[i];
            d.setRegistry(registry());
            d.engine().registerScene("Map", [](plat::Engine& e) {
                auto* o = e.createObject("Manager", nullptr, kManager);
                o->addComponent<NetworkView>();
                o->addComponent<Sink>();
            });
            client(i).useConnector(std::make_unique<RelayConnector>(address));
            client(i).setNickname(names[i]);
            // Each loads the map as soon as it is in a room, as the game does.
            client(i).onJoinedRoom.subscribe([this, i] { devices[i].engine().loadScene("Map"); });
        }
    }
    Client& client(size_t i) { return devices[i].subsystem<Client>(); }
    // Doubles as the test for readiness: it is null until the player is in a room, no longer holds
    // back room traffic and has the manager view from the map. Waits in the tests poll for a
    // non-null result before they use it.
    Sink* sink(size_t i) {
        if (!client(i).inRoom() || client(i).holdingRoomTraffic()) return nullptr;
        NetworkView* v = client(i).findView(kManager);
        return v ? v->gameObject().getComponent<Sink>() : nullptr;
    }
    // Needs the map loaded on device i, since the view is used without a null check; a non-null
    // sink shows that it is.
    NetworkView& manager(size_t i) { return *client(i).findView(kManager); }
    // Advances all devices, then sleeps briefly, because the relay is another process and needs
    // real time to answer.
    void step() {
        devices.step();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // Steps the players until the condition holds or the real-time limit passes. The condition is
    // tested first, so one that already holds returns without a step. A condition that is never
    // true makes this a plain pause during which the network keeps running.
    bool until(const std::function<bool()>& done, int seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
        }
        return true;
    }
    void connect(size_t i) {
        plat::DeviceScope scope(devices[i]);
        ConnectionSettings s;
        s.appId = "limits";
        client(i).connect(s);
    }
    // Player 0 creates `room`, the others join it; every one has the map loaded.
    bool meet(const std::string& room) {
        for (size_t i = 0; i < devices.size(); ++i)
            connect(i);
        if (!until([&] {
                for (size_t i = 0; i < devices.size(); ++i)
                    if (client(i).state() != ClientState::ConnectedToMaster) return false;
                return true;
            }))
            return false;
        client(0).createRoom(room, {});
        if (!until([&] { return sink(0) != nullptr; })) return false;
        // One at a time, each waiting for its map, so players join in index order. The nickname
        // test relies on this when it looks the guest up as player 2.
        for (size_t i = 1; i < devices.size(); ++i) {
            client(i).joinRoom(room);
            if (!until([&] { return sink(i) != nullptr; })) return false;
        }
        return true;
    }
    // Sends a call, waiting for the send budget when it is spent; false when it never went.
    bool send(size_t i, const std::string& method, RpcTarget target, ValueArray args) {
        // A refused call is tried again after 20 steps, for up to ten seconds. The arguments are
        // passed on without being moved, so they are still whole for the next try.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!client(i).inRoom() || !manager(i).rpc(method, target, args)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            for (int k = 0; k < 20; ++k)
                step();
        }
        return true;
    }
};

// The host fills the room before the second player even connects, so all that the latecomer
// receives has to come from the relay's buffer: 5,100 small calls and 30 large ones, the latter
// about 6 MB together.
TEST(RelayLimits, ALongRoomStaysJoinableWithEveryBufferedCallReplayed) {
    Relay relay;
    ASSERT_FALSE(relay.address.empty()) << relay.log();
    Players p(relay.address, {"host", "late"});
    p.connect(0);
    ASSERT_TRUE(p.until([&] { return p.client(0).isConnectedAndReady(); }));
    p.client(0).createRoom("long", {});
    ASSERT_TRUE(p.until([&] { return p.sink(0) != nullptr; }));
    // More small calls than a fragment-counted queue took, and large ones past it too.
    const int small = 5100, large = 30;
    for (int i = 0; i < small; ++i) {
        ASSERT_TRUE(p.send(0, "mark", RpcTarget::OthersBuffered, {Value(i)}));
        // Stepping on every 200th call lets the traffic flow out as the loop runs.
        if (i % 200 == 0) p.step();
    }
    for (int i = 0; i < large; ++i)
        ASSERT_TRUE(p.send(0, "bulk", RpcTarget::OthersBuffered, {bulkValue()}));
    p.connect(1);
    ASSERT_TRUE(p.until([&] { return p.client(1).isConnectedAndReady(); }));
    p.client(1).joinRoom("long");
    ASSERT_TRUE(p.until(
        [&] {
            Sink* s = p.sink(1);
            return s && s->marks.size() == small && s->bulks == large;
        },
        40))
        << relay.log();
    // The wait above looked only at counts. Comparing with 0, 1, 2 up to 5,099 also shows that the
    // calls arrived in order, with none lost or doubled.
    std::vector<int> expected(small);
    for (int i = 0; i < small; ++i)
        expected[i] = i;
    EXPECT_EQ(p.sink(1)->marks, expected);
    EXPECT_TRUE(p.client(1).inRoom());
    EXPECT_EQ(p.client(0).players().size(), 2u);
}

// Checks the order of events for the sender, a TooFast refusal first and the disconnect later, and
// that the other two players can still reach each other through the relay.
TEST(RelayLimits, AFloodingSenderIsRefusedThenDisconnectedWhileTheOthersStay) {
    Relay relay;
    ASSERT_FALSE(relay.address.empty()) << relay.log();
    Players p(relay.address, {"host", "flooder", "steady"});
    ASSERT_TRUE(p.meet("flood")) << relay.log();
    std::vector<Refusal> refused;
    p.client(1).onRequestRefused.subscribe(
        [&](Refusal code, const std::string&) { refused.push_back(code); });
    // A modified client: past its own budget, straight onto the link.
    for (int i = 0; i < 30000 && p.client(1).link(); ++i) {
        p.client(1).link()->send(up::Rpc{kManager, "mark", RpcTarget::Others, {Value(i)}});
        if (i % 100 == 0) p.step();  // the step flushes, and may find the link closed
    }
    ASSERT_TRUE(p.until([&] { return !p.client(1).isConnected(); })) << relay.log();
    EXPECT_FALSE(refused.empty());
    if (!refused.empty()) {
        EXPECT_EQ(refused[0], Refusal::TooFast);
    }
    EXPECT_NE(p.client(1).lastDisconnectMessage().find("sending too fast"), std::string::npos)
        << p.client(1).lastDisconnectMessage();
    // The others were never dropped, and still play.
    EXPECT_TRUE(p.client(0).inRoom());
    EXPECT_TRUE(p.client(2).inRoom());
    ASSERT_TRUE(p.client(2).inRoom()) << relay.log();
    // The count is taken before the ping, so only a new pong ends the wait. The ping goes to the
    // host and its answer to the others, so both remaining players must be working.
    int before = p.sink(2)->pongs;
    ASSERT_TRUE(p.send(2, "ping", RpcTarget::Host, {Value(1)}));
    EXPECT_TRUE(p.until([&] { return p.sink(2)->pongs > before; }, 5));
    // Host and steady are left; the flooder is gone from the list.
    EXPECT_EQ(p.client(2).players().size(), 2u);
}

TEST(RelayLimits, TheMemoryBudgetRefusesWithAnError) {
    Relay relay({"--max-memory", "2"});
    ASSERT_FALSE(relay.address.empty()) << relay.log();
    Players p(relay.address, {"host", "guest"});
    ASSERT_TRUE(p.meet("full")) << relay.log();
    std::vector<Refusal> refused;
    p.client(0).onRequestRefused.subscribe(
        [&](Refusal code, const std::string&) { refused.push_back(code); });
    // Counts the tries. The increment runs before the condition is checked again, so the try that
    // was refused is included, and the guest must end with fewer bulks than this. Without a
    // refusal the loop ends after 30 tries, about 6 MB.
    int sent = 0;
    for (; sent < 30 && refused.empty(); ++sent) {
        p.send(0, "bulk", RpcTarget::OthersBuffered, {bulkValue()});
        for (int k = 0; k < 20; ++k)
            p.step();
    }
    ASSERT_TRUE(p.until([&] { return !refused.empty(); }, 5)) << relay.log();
    EXPECT_EQ(refused[0], Refusal::OutOfMemory);
    // What was refused never reached the guest; nobody was dropped.
    p.until([] { return false; }, 1);
    EXPECT_GT(p.sink(1)->bulks, 0u);
    EXPECT_LT(p.sink(1)->bulks, static_cast<size_t>(sent));
    EXPECT_TRUE(p.client(1).inRoom());
    EXPECT_NE(relay.log().find("out of memory"), std::string::npos);
}

// Idle peers occupy the relay while a real client connects and creates a room. The test then
// accounts for how the idle ones ended, with the handshake limit set to 1,000 ms.
TEST(RelayLimits, IdleConnectionsTimeOutAndDoNotKeepARealClientOut) {
    Relay relay({"--handshake-ms", "1000"});
    ASSERT_FALSE(relay.address.empty()) << relay.log();
    ASSERT_EQ(enet_initialize(), 0);
    // 1,024 connections from one other address that never greet.
    ENetAddress local;
    // A different loopback address from the one the relay is bound to, so that a limit counted per
    // address falls on the idle peers and not on the real client.
    enet_address_set_host_ip(&local, "127.0.0.2");
    local.port = 0;
    ENetHost* idle = enet_host_create(&local, 1024, 2, 0, 0);
    if (!idle) GTEST_SKIP() << "no second loopback address here";
    ENetAddress relayAddress;
    enet_address_set_host_ip(&relayAddress, "127.0.0.1");
    relayAddress.port = static_cast<enet_uint16>(std::stoi(relay.address.substr(10)));
    for (int i = 0; i < 1024; ++i) {
        ENetPeer* peer = enet_host_connect(idle, &relayAddress, 2, 0);
        // A refusal lost on a crowded loopback ends the peer by its own time-out.
        enet_peer_timeout(peer, 0, 1000, 2000);
        // Sends the connection requests in batches of 32 with a short pause, so they do not all
        // hit the relay at once. The last index, 1023, also ends a batch, so nothing is left
        // unsent.
        if (i % 32 == 31) {
            enet_host_flush(idle);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    int connected = 0, ended = 0, refusedAtTheDoor = 0;
    // ENet makes progress only when its host is serviced, and Players::step does not touch this
    // one. The waits below therefore call this inside their conditions, which keeps the idle peers
    // answering and their endings counted.
    auto serviceIdle = [&] {
        ENetEvent e;
        while (enet_host_service(idle, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) ++connected;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                ++ended;
                // The relay passes its reason as the data of the disconnect, so peers turned away
                // by the address limit can be told from those that ended otherwise.
                refusedAtTheDoor += e.data == static_cast<uint32_t>(RelayDrop::TooManyFromAddress);
            }
            // A received packet belongs to the receiver, who must free it.
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        }
    };
    // Half a second is below the handshake limit, so idle peers that got in are still being held
    // when the real client starts.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
        serviceIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A real client connects and makes a room while they are still there.
    Players p(relay.address, {"real"});
    p.connect(0);
    ASSERT_TRUE(p.until(
        [&] {
            serviceIdle();
            return p.client(0).isConnectedAndReady();
        },
        5))
        << relay.log();
    p.client(0).createRoom("r", {});
    EXPECT_TRUE(p.until(
        [&] {
            serviceIdle();
            return p.client(0).inRoom();
        },
        5));
    // And every idle one is gone within the handshake deadline, with its reason.
    EXPECT_TRUE(p.until(
        [&] {
            serviceIdle();
            return ended == 1024;
        },
        20))
        << ended << " of 1024 ended";
    // Only the address's share got in, and each of those was timed out by the relay.
    EXPECT_GT(refusedAtTheDoor, 0);
    std::string log = relay.log();
    size_t timedOut = 0;
    // The search resumes at at + 1; starting again at the same position would find the same line
    // forever.
    for (auto at = log.find("no handshake in time"); at != std::string::npos;
         at = log.find("no handshake in time", at + 1)) {
        ++timedOut;
    }
    // Of 1,024 peers, 64 were let in and later dropped for not greeting, which leaves 960 that
    // never took a place.
    EXPECT_EQ(timedOut, 64u);
    EXPECT_TRUE(p.client(0).inRoom());
    enet_host_destroy(idle);
}

// Five players each open a room and the sixth only watches the lobby, which must receive the whole
// list in one update.
TEST(RelayLimits, ALargeRoomListReachesTheLobbyInPages) {
    Relay relay;
    ASSERT_FALSE(relay.address.empty()) << relay.log();
    Players p(relay.address, {"a", "b", "c", "d", "e", "lobby"});
    for (size_t i = 0; i < 6; ++i)
        p.connect(i);
    ASSERT_TRUE(p.until([&] {
        for (size_t i = 0; i < 6; ++i)
            if (!p.client(i).isConnectedAndReady()) return false;
        return true;
    }));
    // Five rooms of 55 kB of lobby-visible properties each: no single message holds them.
    for (size_t i = 0; i < 5; ++i) {
        RoomOptions o;
        // Each room carries 55 strings of 1,000 characters, so the five come to about 275,000. The
        // long property is also named in lobbyProperties, which makes it part of the room list.
        o.customProperties = {{"v", Value("1.0")},
                              {"t", Value(ValueArray(55, Value(std::string(1000, 't'))))}};
        o.lobbyProperties = {"v", "t"};
        p.client(i).createRoom("room" + std::to_string(i), o);
    }
    ASSERT_TRUE(p.until([&] {
        for (size_t i = 0; i < 5; ++i)
            if (!p.client(i).inRoom()) return false;
        return true;
    }));
    std::vector<size_t> sizes;
    // Subscribed before joining the lobby, so the first update cannot be missed.
    p.client(5).onRoomListUpdate.subscribe(
        [&](const std::vector<RoomInfo>& rooms) { sizes.push_back(rooms.size()); });
    p.client(5).joinLobby();
    ASSERT_TRUE(p.until([&] { return !sizes.empty(); }, 5)) << relay.log();
    // The first update already holds all five rooms, so the pages are put together before the
    // callback runs.
    EXPECT_EQ(sizes[0], 5u);
}

// The name a player joined with stays the one that receivers see as the sender, even after a
// rename request sent straight onto the link.
TEST(RelayLimits, ARenamedPlayersCallsKeepItsJoiningNickname) {
    Relay relay;
    ASSERT_FALSE(relay.address.empty()) << relay.log();
    Players p(relay.address, {"host", "guest"});
    ASSERT_TRUE(p.meet("names")) << relay.log();
    std::vector<Refusal> refused;
    p.client(1).onRequestRefused.subscribe(
        [&](Refusal code, const std::string&) { refused.push_back(code); });
    // A modified client takes the host's nickname behind its own client's back.
    p.client(1).link()->send(up::SetNickname{"host"});
    // Both calls go to the host's rule, which compares the argument with the sender's nickname. If
    // the rename had worked, "host" would pass and "guest" fail; as it did not, only the second is
    // recorded, as "guest from guest".
    p.send(1, "profile", RpcTarget::Host, {Value("host")});
    p.send(1, "profile", RpcTarget::Host, {Value("guest")});
    ASSERT_TRUE(p.until([&] { return !p.sink(0)->profiles.empty() && !refused.empty(); }, 5));
    p.until([] { return false; }, 1);  // time for a call that should not come
    EXPECT_EQ(p.sink(0)->profiles, std::vector<std::string>{"guest from guest"});
    // Exactly one refusal, for the rename; the profile call turned down by the host's rule adds
    // none.
    EXPECT_EQ(refused, std::vector<Refusal>{Refusal::NotAllowed});
    EXPECT_EQ(p.client(0).player(2)->nickname, "guest");
}

}  // namespace
