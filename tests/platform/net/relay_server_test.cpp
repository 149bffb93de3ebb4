// The relay server in this process, against a raw ENet peer: what it does with malformed
// packets and with a client that stops answering.

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <chrono>

#include "platform/net/relay.h"
#include "platform/net/wire.h"

namespace {

using namespace plat::net;

TEST(RelayServer, DropsMalformedPacketsAndTimesOutSilentClients) {
    RelayOptions options;
    options.bindAddress = "127.0.0.1";
    options.timeoutMs = 300;
    RelayServer server(options);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    ASSERT_NE(server.port(), 0);

    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(client, nullptr);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = server.port();
    ENetPeer* peer = enet_host_connect(client, &address, 2, 0);
    ENetEvent event;
    bool connected = false;
    for (int i = 0; i < 200 && !connected; ++i) {
        server.poll(1);
        if (enet_host_service(client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            connected = true;
    }
    ASSERT_TRUE(connected);
    auto sendBytes = [&](const Bytes& b) {
        enet_peer_send(peer, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
    };
    sendBytes({0xff, 0x00, 0x13});
    sendBytes(encode(UpMessage(up::Hello{kProtocolVersion, "app", "1", "eu", "silent"})));
    bool welcomed = false;
    for (int i = 0; i < 200 && !welcomed; ++i) {
        server.poll(1);
        if (enet_host_service(client, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            auto m =
                decodeDown(std::span<const uint8_t>(event.packet->data, event.packet->dataLength));
            welcomed = m && std::holds_alternative<down::Welcome>(*m);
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
    while (server.service().connectionCount() && std::chrono::steady_clock::now() < until)
        server.poll(5);
    EXPECT_EQ(server.service().connectionCount(), 0u);
    enet_host_destroy(client);
}

}  // namespace
