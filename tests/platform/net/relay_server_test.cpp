// The relay server in this process, against a raw ENet peer: what it does with malformed
// packets and with a client that stops answering.

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <chrono>
#include <set>

#include "platform/net/relay.h"
#include "platform/net/wire.h"

namespace {

using namespace plat::net;

// Server and client share this one thread, so each wait before the silent phase pumps both in
// turn; a loop that served one end alone would leave the other without its replies.
TEST(RelayServer, DropsMalformedPacketsAndTimesOutSilentClients) {
    RelayOptions options;
    options.bindAddress = "127.0.0.1";
    // Short enough that the silent client is dropped well inside the five second deadline at the
    // end.
    options.timeoutMs = 300;
    RelayServer server(options);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    ASSERT_NE(server.port(), 0);

    // In ENet a null address makes a host that only connects outwards: here with one peer, two
    // channels and no bandwidth limits.
    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(client, nullptr);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = server.port();
    ENetPeer* peer = enet_host_connect(client, &address, 2, 0);
    ENetEvent event;
    bool connected = false;
    // enet_host_connect only starts the handshake. It finishes over several exchanges, so both
    // ends are served until the connect event comes out, for at most 200 rounds.
    for (int i = 0; i < 200 && !connected; ++i) {
        server.poll(1);
        if (enet_host_service(client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            connected = true;
    }
    ASSERT_TRUE(connected);
    // Without a no-allocate flag ENet copies the bytes into the packet, so the temporaries passed
    // below may die at once. The flush sends the packet now instead of at the next service call.
    auto sendBytes = [&](const Bytes& b) {
        enet_peer_send(peer, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
    };
    // The bad bytes go first on the same reliable channel, so the server sees them before the
    // Hello. A Welcome then shows that the connection outlived them.
    sendBytes({0xff, 0x00, 0x13});
    sendBytes(encode(UpMessage(up::Hello{kProtocolVersion, "app", "1", "eu", "silent"})));
    bool welcomed = false;
    for (int i = 0; i < 200 && !welcomed; ++i) {
        server.poll(1);
        if (enet_host_service(client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            auto m =
                decodeDown(std::span<const uint8_t>(event.packet->data, event.packet->dataLength));
            welcomed = m && std::holds_alternative<down::Welcome>(*m);
            // A received packet belongs to the caller. It is destroyed only after decoding, since
            // the span points into its data.
            enet_packet_destroy(event.packet);
        }
    }
    EXPECT_TRUE(welcomed);
    ASSERT_EQ(server.service().connectionCount(), 1u);
    bool logged = false;
    for (auto& line : server.log())
        logged |= line.find("malformed message from connection") != std::string::npos;
    EXPECT_TRUE(logged);

    // The client goes silent: no more service calls, so no acknowledgements.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Only the server is polled here. ENet sends acknowledgements from inside the client's own
    // service calls, so leaving those out is what makes the client silent.
    while (server.service().connectionCount() && std::chrono::steady_clock::now() < until)
        server.poll(5);
    EXPECT_EQ(server.service().connectionCount(), 0u);
    enet_host_destroy(client);
}

// More connections at once than the relay starts with free slots for: every one gets in,
// is answered in whatever slot it took, and the slots are taken again once they are free.
TEST(RelayServer, TakesAsManyConnectionsAsItAllowsAndReusesTheirSlots) {
    constexpr int kClients = 150;
    RelayOptions options;
    options.bindAddress = "127.0.0.1";
    options.maxClients = kClients;
    options.maxPerAddress = kClients;
    RelayServer server(options);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    // One ENet host plays all the clients, with exactly one peer slot for each and none to spare.
    ENetHost* clients = enet_host_create(nullptr, kClients, 2, 0, 0);
    ASSERT_NE(clients, nullptr);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = server.port();

    // The second round uses the same server and the same client host, so its 150 connections
    // succeed only if both ends have let go of those from the first.
    for (int round = 0; round < 2; ++round) {
        std::vector<ENetPeer*> peers;
        for (int i = 0; i < kClients; ++i)
            peers.push_back(enet_host_connect(clients, &address, 2, 0));
        // Sets count each peer once, so a repeated event cannot make up for a client that was
        // never answered.
        std::set<ENetPeer*> connected, welcomed;
        ENetEvent event;
        Bytes hello = encode(UpMessage(up::Hello{kProtocolVersion, "app", "1", "eu", "many"}));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (welcomed.size() < kClients && std::chrono::steady_clock::now() < deadline) {
            server.poll(1);
            // A timeout of 0 takes whatever has arrived without waiting; the pause in each pass is
            // left to server.poll(1).
            while (enet_host_service(clients, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT && connected.insert(event.peer).second) {
                    enet_peer_send(
                        event.peer, 0,
                        enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
                }
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    auto m = decodeDown(
                        std::span<const uint8_t>(event.packet->data, event.packet->dataLength));
                    if (m && std::holds_alternative<down::Welcome>(*m)) welcomed.insert(event.peer);
                    enet_packet_destroy(event.packet);
                }
            }
        }
        ASSERT_EQ(welcomed.size(), static_cast<size_t>(kClients)) << "round " << round;
        EXPECT_EQ(server.connectionCount(), static_cast<size_t>(kClients));
        // This only queues the disconnect requests. The loop below has to serve both ends before
        // the server's count can fall to zero.
        for (ENetPeer* peer : peers)
            enet_peer_disconnect(peer, 0);
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (server.connectionCount() && std::chrono::steady_clock::now() < deadline) {
            server.poll(1);
            while (enet_host_service(clients, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
        }
        ASSERT_EQ(server.connectionCount(), 0u) << "round " << round;
        // The client side lets go of its peers too before they are used again.
        for (int i = 0; i < 50; ++i) {
            server.poll(1);
            while (enet_host_service(clients, &event, 0) > 0) {
            }
        }
    }
    enet_host_destroy(clients);
}

// A client's link holds what it cannot hand to ENet yet: a backlog far past its window,
// sent at once, reaches the other end whole and in order, and its goodbye still arrives.
TEST(RelayServer, AClientLinkDeliversABacklogWholeAndInOrder) {
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    // Port 0 lets the system choose a free one; the socket is asked for it below, and the
    // connector's address is built from that.
    address.port = 0;
    // A bare ENet host stands in for the relay, so the test sees exactly what the link puts on the
    // wire and when.
    ENetHost* far = enet_host_create(&address, 2, 2, 0, 0);
    ASSERT_NE(far, nullptr);
    ENetAddress bound;
    ASSERT_EQ(enet_socket_get_address(far->socket, &bound), 0);
    RelayConnector connector("127.0.0.1:" + std::to_string(bound.port));
    std::string error;
    std::unique_ptr<Link> link = connector.open("eu", error);
    ASSERT_TRUE(link) << error;

    // Queued before the connection is up, and far more than a window of it.
    constexpr int kCalls = 3000;
    // The far end is not served during this loop, so the handshake cannot finish and the link has
    // to accept all 3000 calls, over 2.7 million bytes of text, while still unconnected.
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_TRUE(link->send(up::Rpc{
            10, "m", RpcTarget::Others, {plat::Value(i), plat::Value(std::string(900, 'x'))}}));
    }
    std::vector<int> got;
    bool disconnected = false;
    ENetEvent event;
    auto serviceFar = [&] {
        while (enet_host_service(far, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                auto m = decodeUp(
                    std::span<const uint8_t>(event.packet->data, event.packet->dataLength));
                // The first argument is the call's number in sending order; other kinds of message
                // are left out of the record.
                if (m && std::holds_alternative<up::Rpc>(*m))
                    got.push_back(*std::get<up::Rpc>(*m).args[0].asInt());
                enet_packet_destroy(event.packet);
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
        }
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (got.size() < kCalls && std::chrono::steady_clock::now() < deadline) {
        // Each flush gives the link a chance to hand over more of its backlog, and serving the far
        // end returns the acknowledgements that make room for it.
        link->flush();
        serviceFar();
    }
    ASSERT_EQ(got.size(), static_cast<size_t>(kCalls));
    // With the size already checked, got[i] == i for every i rules out gaps, repeats and swaps
    // together.
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], static_cast<int>(i)) << "message " << i << " out of order";
    // Destroying the link is its last chance to say goodbye: afterwards only the far end is
    // served, so the disconnect must already be on its way.
    link.reset();
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!disconnected && std::chrono::steady_clock::now() < deadline)
        serviceFar();
    EXPECT_TRUE(disconnected);
    enet_host_destroy(far);
}

// Refused at the door, a client's link still hands the game the relay's reason, as a message
// before the link counts as closed.
TEST(RelayServer, AConnectionRefusedAtTheDoorReachesTheGameWithItsReason) {
    RelayOptions options;
    options.bindAddress = "127.0.0.1";
    options.maxPerAddress = 1;
    RelayServer server(options);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    RelayConnector connector("127.0.0.1:" + std::to_string(server.port()));
    std::unique_ptr<Link> first = connector.open("eu", error);
    ASSERT_TRUE(first) << error;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The first link is polled along with the server, because its handshake needs both ends to
    // move.
    while (server.connectionCount() < 1 && std::chrono::steady_clock::now() < deadline) {
        server.poll(1);
        std::vector<DownMessage> ignored;
        first->poll(ignored);
    }
    ASSERT_EQ(server.connectionCount(), 1u);
    // Opening succeeds even though the relay will refuse: the server is not polled in between, so
    // its answer can only come through later polls.
    std::unique_ptr<Link> second = connector.open("eu", error);
    ASSERT_TRUE(second) << error;
    std::vector<DownMessage> got;
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!second->closed() && std::chrono::steady_clock::now() < deadline) {
        server.poll(1);
        std::vector<DownMessage> ignored;
        // The first link is still polled so that it stays alive, which the final count of one
        // connection relies on.
        first->poll(ignored);
        second->poll(got);
    }
    EXPECT_TRUE(second->closed());
    EXPECT_EQ(second->closeCause(), DisconnectCause::Refused);
    // The refusal is the only message: nothing such as a Welcome comes with it, and its cause
    // agrees with the link's own closeCause().
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<down::Disconnected>(got[0]));
    EXPECT_EQ(std::get<down::Disconnected>(got[0]).cause, DisconnectCause::Refused);
    EXPECT_NE(std::get<down::Disconnected>(got[0]).message.find("no more connections"),
              std::string::npos);
    EXPECT_EQ(server.connectionCount(), 1u);
}

}  // namespace
