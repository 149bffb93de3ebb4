// Multiplayer benchmarks: remote calls per second through the in-process service and
// through the relay on loopback, the loopback round trip of a remote call against a raw
// ENet round trip in the same run, and the wire encoding of a call.

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/net/net_types.h"
#include "platform/net/network_view.h"
#include "platform/net/relay.h"
#include "platform/net/rpc.h"
#include "platform/net/wire.h"
#include "tests/support/net_harness.h"

namespace {

using namespace plat::net;
using plat::Value;
using plat::ValueArray;

constexpr int kBatch = 100;  // calls sent per frame in the throughput runs

struct Sink : plat::Component {
    int64_t hits = 0;
    int64_t pongs = 0;
    void hit(int32_t, std::string, glm::vec3) { ++hits; }
    void ping(int32_t n) {
        gameObject().getComponent<NetworkView>()->rpc("pong", RpcTarget::Others, {Value(n)});
    }
    void pong(int32_t) { ++pongs; }
};

PLAT_COMPONENT(Sink) {
    rpcHandlers(type).on("hit", &Sink::hit).on("ping", &Sink::ping).on("pong", &Sink::pong);
}

std::shared_ptr<const plat::Registry> registry() {
    static const auto shared = plat::Registry::build([](plat::Registry& r) {
        registerNetTypes(r);
        PLAT_REGISTER(r, Sink);
    });
    return shared;
}

void buildMap(plat::Engine& e) {
    auto* o = e.createObject("Manager", nullptr, 10);
    o->addComponent<NetworkView>();
    o->addComponent<Sink>();
}

ValueArray hitArgs() {
    return {Value(7), Value("a short text"), Value(glm::vec3(1, 2, 3))};
}

Sink* sinkOf(Client& c) {
    NetworkView* v = c.findView(10);
    return v ? v->gameObject().getComponent<Sink>() : nullptr;
}

void BM_RpcInProcess(benchmark::State& state) {
    test::NetDevices net(2);
    net.useRegistry(registry());
    net.registerScene("Map", buildMap);
    if (!net.hostAndJoin("bench", "Map")) {
        state.SkipWithError("no room");
        return;
    }
    NetworkView* view = net.client(0).findView(10);
    Sink* sink = sinkOf(net.client(1));
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            view->rpc("hit", RpcTarget::Others, hitArgs());
        net.step();
    }
    net.step();
    state.SetItemsProcessed(sink->hits);
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(sink->hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RpcInProcess)->Unit(benchmark::kMicrosecond);

// A relay in a thread of its own and two devices connected to it over loopback.
struct RelayRig {
    std::unique_ptr<RelayServer> server;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::unique_ptr<test::MultiDevice> devices;
    bool ok = false;

    RelayRig() {
        RelayOptions options;
        options.bindAddress = "127.0.0.1";
        server = std::make_unique<RelayServer>(options);
        std::string error;
        if (!server->start(error)) return;
        std::string address = "127.0.0.1:" + std::to_string(server->port());
        thread = std::thread([this] {
            while (!stop)
                server->poll(1);
        });
        devices = std::make_unique<test::MultiDevice>(2);
        for (size_t i = 0; i < 2; ++i) {
            (*devices)[i].setRegistry(registry());
            (*devices)[i].engine().registerScene("Map", buildMap);
            client(i).useConnector(std::make_unique<RelayConnector>(address));
            client(i).setNickname("p" + std::to_string(i));
        }
        ConnectionSettings s;
        s.appId = "bench";
        client(0).connect(s);
        client(1).connect(s);
        if (!until(
                [&] { return client(0).isConnectedAndReady() && client(1).isConnectedAndReady(); }))
            return;
        client(0).createRoom("bench", {});
        if (!until([&] { return client(0).inRoom(); })) return;
        load(0);
        client(1).joinRoom("bench");
        if (!until([&] { return client(1).inRoom(); })) return;
        load(1);
        ok = until([&] { return sinkOf(client(0)) && sinkOf(client(1)); });
    }
    ~RelayRig() {
        devices.reset();
        stop = true;
        if (thread.joinable()) thread.join();
    }
    Client& client(size_t i) { return (*devices)[i].subsystem<Client>(); }
    void load(size_t i) {
        plat::DeviceScope scope((*devices)[i]);
        (*devices)[i].engine().loadScene("Map");
    }
    void step() { devices->step(); }
    template <class F>
    bool until(F done, int seconds = 5) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
        }
        return true;
    }
};

void BM_RpcRelay(benchmark::State& state) {
    RelayRig rig;
    if (!rig.ok) {
        state.SkipWithError("no relay room");
        return;
    }
    NetworkView* view = rig.client(0).findView(10);
    Sink* sink = sinkOf(rig.client(1));
    int64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            view->rpc("hit", RpcTarget::Others, hitArgs());
        sent += kBatch;
        // Keep at most two batches in flight.
        if (!rig.until([&] { return sink->hits >= sent - kBatch; })) {
            state.SkipWithError("calls lost");
            return;
        }
    }
    rig.until([&] { return sink->hits >= sent; });
    state.SetItemsProcessed(sink->hits);
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(sink->hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RpcRelay)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A call from the guest to the host and the host's answer, through the relay.
void BM_RpcRoundTripRelay(benchmark::State& state) {
    RelayRig rig;
    if (!rig.ok) {
        state.SkipWithError("no relay room");
        return;
    }
    NetworkView* view = rig.client(1).findView(10);
    Sink* sink = sinkOf(rig.client(1));
    for (auto _ : state) {
        int64_t before = sink->pongs;
        view->rpc("ping", RpcTarget::Host, {Value(1)});
        if (!rig.until([&] { return sink->pongs > before; })) {
            state.SkipWithError("no answer");
            return;
        }
    }
}
BENCHMARK(BM_RpcRoundTripRelay)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same round trip with bare ENet: a small reliable packet echoed by a server thread.
void BM_RawEnetRoundTrip(benchmark::State& state) {
    enet_initialize();
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    ENetHost* server = enet_host_create(&address, 4, 1, 0, 0);
    ENetAddress bound;
    enet_socket_get_address(server->socket, &bound);
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        ENetEvent e;
        while (!stop) {
            while (enet_host_service(server, &e, 1) > 0) {
                if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_peer_send(e.peer, 0,
                                   enet_packet_create(e.packet->data, e.packet->dataLength,
                                                      ENET_PACKET_FLAG_RELIABLE));
                    enet_packet_destroy(e.packet);
                    enet_host_flush(server);
                }
            }
        }
    });
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    bound.host = address.host;
    ENetPeer* peer = enet_host_connect(client, &bound, 1, 0);
    ENetEvent e;
    bool connected = false;
    for (int i = 0; i < 500 && !connected; ++i) {
        if (enet_host_service(client, &e, 10) > 0 && e.type == ENET_EVENT_TYPE_CONNECT)
            connected = true;
    }
    uint8_t payload[32] = {};
    for (auto _ : state) {
        if (!connected) break;
        enet_peer_send(peer, 0,
                       enet_packet_create(payload, sizeof payload, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        bool back = false;
        while (!back) {
            if (enet_host_service(client, &e, 0) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(e.packet);
                back = true;
            }
        }
    }
    if (!connected) state.SkipWithError("no connection");
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(client);
    stop = true;
    echo.join();
    enet_host_destroy(server);
}
BENCHMARK(BM_RawEnetRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WireRpcEncodeDecode(benchmark::State& state) {
    ValueArray profile;
    for (int i = 0; i < 14; ++i)
        profile.push_back(Value(plat::IntArray(20, i)));
    profile[0] = Value("player0042");
    UpMessage m =
        up::Rpc{(ViewId(2) << 32) + 1, "saveDataForPlayer", RpcTarget::Host, {Value(profile)}};
    size_t bytes = 0;
    for (auto _ : state) {
        Bytes b = encode(m);
        bytes += b.size();
        benchmark::DoNotOptimize(decodeUp(b));
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WireRpcEncodeDecode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
