// Multiplayer benchmarks: remote calls per second through the in-process service and
// through the relay on loopback, the loopback round trip of a remote call against raw ENet
// (an echo, and a forwarding middle along the relay's four legs) in the same run, the
// relay's forwarding with deep queues, a quiet room's round trips while another floods, and
// the wire encoding of a call.

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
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

// A relay in a thread of its own and devices connected to it over loopback: player 0
// creates the room, the others join it, every one with the map loaded.
struct RelayRig {
    std::unique_ptr<RelayServer> server;
    std::thread thread;
    std::atomic<bool> stop{false};
    // The relay thread's own CPU time and the deepest queue it held for one connection.
    std::atomic<double> relayCpu{0};
    std::atomic<size_t> deepest{0};
    std::unique_ptr<test::MultiDevice> devices;
    bool ok = false;

    // The send budgets are off unless `budgets`: most runs measure speed, not the game's pace.
    explicit RelayRig(int players = 2, RelayOptions options = {},
                      std::vector<std::string> rooms = {}, bool budgets = false) {
        options.bindAddress = "127.0.0.1";
        const double unlimited = std::numeric_limits<double>::infinity();
        if (!budgets) {
            options.limits.messageBurst = options.limits.byteBurst = unlimited;
            options.maxMemoryMb = 0;
        }
        server = std::make_unique<RelayServer>(options);
        std::string error;
        if (!server->start(error)) return;
        std::string address = "127.0.0.1:" + std::to_string(server->port());
        thread = std::thread([this, players] {
            while (!stop) {
                server->poll(1);
                size_t deep = 0;
                for (int id = 1; id <= players; ++id)
                    deep = std::max(deep, server->queuedMessages(static_cast<ConnectionId>(id)));
                if (deep > deepest) deepest = deep;
                timespec t;
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
                relayCpu = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
            }
        });
        devices = std::make_unique<test::MultiDevice>(players);
        for (int i = 0; i < players; ++i) {
            (*devices)[i].setRegistry(registry());
            (*devices)[i].engine().registerScene("Map", buildMap);
            client(i).useConnector(std::make_unique<RelayConnector>(address));
            client(i).setNickname("p" + std::to_string(i));
            if (!budgets) client(i).setSendBudget(unlimited, unlimited, unlimited, unlimited);
        }
        ConnectionSettings s;
        s.appId = "bench";
        for (int i = 0; i < players; ++i) {
            client(i).connect(s);
            // One at a time, so connection ids follow the device order.
            if (!until([&] { return client(i).isConnectedAndReady(); })) return;
        }
        // By default every player in one room; `rooms` names each player's room otherwise.
        if (rooms.empty()) rooms.assign(players, "bench");
        for (int i = 0; i < players; ++i) {
            bool first = std::find(rooms.begin(), rooms.end(), rooms[i]) - rooms.begin() == i;
            first ? client(i).createRoom(rooms[i], {}) : client(i).joinRoom(rooms[i]);
            if (!until([&] { return client(i).inRoom(); })) return;
            load(i);
        }
        ok = until([&] {
            for (int i = 0; i < players; ++i)
                if (!sinkOf(client(i))) return false;
            return true;
        });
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

// Bare ENet along the relay's path, four legs: A to a forwarding middle, on to B, B's echo
// back to the middle and on to A. The middle runs in a thread of its own, as the relay does.
struct RawForward {
    ENetHost* middle = nullptr;
    ENetHost* a = nullptr;
    ENetHost* b = nullptr;
    ENetPeer* toMiddleA = nullptr;
    ENetPeer* toMiddleB = nullptr;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<int> peers{0};
    bool ok = false;

    RawForward() {
        enet_initialize();
        ENetAddress address;
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        middle = enet_host_create(&address, 4, 1, 0, 0);
        ENetAddress bound;
        enet_socket_get_address(middle->socket, &bound);
        bound.host = address.host;
        thread = std::thread([this] {
            ENetPeer* first = nullptr;
            ENetPeer* second = nullptr;
            ENetEvent e;
            while (!stop) {
                if (enet_host_service(middle, &e, 1) <= 0) continue;
                do {
                    if (e.type == ENET_EVENT_TYPE_CONNECT) {
                        (first ? second : first) = e.peer;
                        ++peers;
                    }
                    if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                        ENetPeer* to = e.peer == first ? second : first;
                        if (to) {
                            enet_peer_send(to, 0,
                                           enet_packet_create(e.packet->data, e.packet->dataLength,
                                                              ENET_PACKET_FLAG_RELIABLE));
                        }
                        enet_packet_destroy(e.packet);
                    }
                } while (enet_host_check_events(middle, &e) > 0);
                enet_host_flush(middle);
            }
        });
        a = enet_host_create(nullptr, 1, 1, 0, 0);
        b = enet_host_create(nullptr, 1, 1, 0, 0);
        toMiddleA = enet_host_connect(a, &bound, 1, 0);
        if (!connected(a)) return;
        toMiddleB = enet_host_connect(b, &bound, 1, 0);
        if (!connected(b)) return;
        // The middle knows both once it has seen their acknowledgements.
        for (int i = 0; i < 500 && peers < 2; ++i) {
            enet_host_service(a, nullptr, 0);
            enet_host_service(b, nullptr, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ok = peers == 2;
    }
    static bool connected(ENetHost* h) {
        ENetEvent e;
        for (int i = 0; i < 500; ++i) {
            if (enet_host_service(h, &e, 10) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) return true;
        }
        return false;
    }
    // One round trip of a small message; false when it never came back.
    bool roundTrip() {
        uint8_t payload[40] = {};
        enet_peer_send(toMiddleA, 0,
                       enet_packet_create(payload, sizeof payload, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(a);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        ENetEvent e;
        while (std::chrono::steady_clock::now() < deadline) {
            if (enet_host_service(b, &e, 0) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_peer_send(toMiddleB, 0,
                               enet_packet_create(e.packet->data, e.packet->dataLength,
                                                  ENET_PACKET_FLAG_RELIABLE));
                enet_packet_destroy(e.packet);
                enet_host_flush(b);
            }
            if (enet_host_service(a, &e, 0) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(e.packet);
                return true;
            }
        }
        return false;
    }
    ~RawForward() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (a) enet_host_destroy(a);
        if (b) enet_host_destroy(b);
        if (middle) enet_host_destroy(middle);
    }
};

// The relay's round trip of a remote call (the guest's ping, the host's answer) against the
// bare ENet forwarding path above, in one run: "ratio" is relay over raw.
void BM_RoundTripAgainstRawForwarding(benchmark::State& state) {
    RelayRig rig;
    RawForward raw;
    if (!rig.ok || !raw.ok) {
        state.SkipWithError("no relay room or no raw path");
        return;
    }
    NetworkView* view = rig.client(1).findView(10);
    Sink* sink = sinkOf(rig.client(1));
    double relaySeconds = 0, rawSeconds = 0;
    int64_t trips = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        int64_t before = sink->pongs;
        view->rpc("ping", RpcTarget::Host, {Value(1)});
        if (!rig.until([&] { return sink->pongs > before; })) {
            state.SkipWithError("no answer through the relay");
            return;
        }
        auto t1 = Clock::now();
        if (!raw.roundTrip()) {
            state.SkipWithError("no answer through the raw path");
            return;
        }
        auto t2 = Clock::now();
        relaySeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++trips;
    }
    state.counters["relay_us"] = relaySeconds / static_cast<double>(trips) * 1e6;
    state.counters["raw_us"] = rawSeconds / static_cast<double>(trips) * 1e6;
    state.counters["ratio"] = relaySeconds / rawSeconds;
}
BENCHMARK(BM_RoundTripAgainstRawForwarding)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Forwarding on the relay's one thread with deep queues: a sender past any budget puts
// 20,000 calls to four receivers, which take nothing until all are sent, so the relay holds
// well over 10,000 messages for each. "forwarded/s" counts deliveries per second of the
// relay thread's CPU time; "deepest" is the longest queue it held for one connection.
void BM_RelayForwardingDeepQueues(benchmark::State& state) {
    const int receivers = 4, calls = 20000;
    RelayRig rig(1 + receivers);
    if (!rig.ok) {
        state.SkipWithError("no relay room");
        return;
    }
    std::vector<Sink*> sinks;
    for (int i = 1; i <= receivers; ++i)
        sinks.push_back(sinkOf(rig.client(i)));
    double cpu = 0;
    int64_t delivered = 0;
    for (auto _ : state) {
        for (Sink* s : sinks)
            s->hits = 0;
        rig.deepest = 0;
        double cpuBefore = rig.relayCpu;
        Link* link = rig.client(0).link();
        for (int i = 0; i < calls; ++i) {
            link->send(up::Rpc{10, "hit", RpcTarget::Others, hitArgs()});
            if (i % 500 == 499) link->flush();
        }
        link->flush();
        // The receivers take nothing until the relay holds over 10,000 calls for one of them.
        auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (rig.deepest <= 10000 && std::chrono::steady_clock::now() < wait) {
            link->flush();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        bool all = rig.until(
            [&] {
                for (Sink* s : sinks)
                    if (s->hits < calls) return false;
                return true;
            },
            30);
        if (!all) {
            state.SkipWithError("calls lost");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cpu += rig.relayCpu - cpuBefore;
        delivered += static_cast<int64_t>(calls) * receivers;
    }
    state.counters["forwarded/s"] = static_cast<double>(delivered) / cpu;
    state.counters["deepest"] = static_cast<double>(rig.deepest);
}
BENCHMARK(BM_RelayForwardingDeepQueues)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Round trips in a quiet room while another room floods: its sender sends as much as it may
// (argument 0: within the default send budgets; 1: with the budgets off, as fast as its link
// takes) to two receivers. "p99_ms" and "max_ms" are the quiet room's.
void BM_QuietRoomWhileAnotherFloods(benchmark::State& state) {
    bool budgetsOff = state.range(0) == 1;
    RelayRig rig(5, {}, {"flood", "flood", "flood", "quiet", "quiet"}, !budgetsOff);
    if (!rig.ok) {
        state.SkipWithError("no relay rooms");
        return;
    }
    NetworkView* flood = rig.client(0).findView(10);
    NetworkView* quiet = rig.client(4).findView(10);
    Sink* quietSink = sinkOf(rig.client(4));
    ValueArray heavy = {Value(7), Value(std::string(1000, 'f')), Value(glm::vec3(1, 2, 3))};
    std::vector<double> latencies;
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    for (auto _ : state) {
        if (budgetsOff) {
            Link* link = rig.client(0).link();
            for (int i = 0; link && i < 200; ++i)
                link->send(up::Rpc{10, "hit", RpcTarget::Others, heavy});
        } else {
            for (int i = 0; i < 200 && flood->rpc("hit", RpcTarget::Others, heavy); ++i) {
            }
        }
        // The quiet room pings every 2 ms, within its budget.
        while (Clock::now() < next)
            rig.step();
        next = Clock::now() + std::chrono::milliseconds(2);
        auto t0 = Clock::now();
        int64_t before = quietSink->pongs;
        quiet->rpc("ping", RpcTarget::Host, {Value(1)});
        if (!rig.until([&] { return quietSink->pongs > before; })) {
            state.SkipWithError("no answer in the quiet room");
            return;
        }
        latencies.push_back(std::chrono::duration<double>(Clock::now() - t0).count() * 1e3);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    state.counters["max_ms"] = latencies.back();
    state.counters["flood_in_room"] = rig.client(0).inRoom() ? 1 : 0;
}
BENCHMARK(BM_QuietRoomWhileAnotherFloods)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(1500);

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
