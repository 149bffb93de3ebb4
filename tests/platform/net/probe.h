#pragma once
// A component with remote-call handlers of every rule, recording what reached it, and the
// small scene and prefab the networked tests share.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/net/network_view.h"
#include "platform/net/rpc.h"
#include "platform/net/transform_sync.h"
#include "tests/support/net_harness.h"

namespace net_test {

using namespace plat::net;
using plat::GameObject;

struct Probe : plat::Component {
    std::vector<std::string> calls;

    static std::string from(const RpcInfo& i) {
        return " from " + std::to_string(i.senderActor) + (i.senderIsMaster ? "m" : "") +
               (i.local ? " here" : "");
    }
    void hit(uint8_t amount, bool flag, const RpcInfo& i) {
        calls.push_back("hit " + std::to_string(amount) + (flag ? " t" : " f") + from(i));
    }
    void say(std::string text) { calls.push_back("say " + text); }
    void sayNothing() { calls.push_back("say"); }
    void ownerOnly(const RpcInfo& i) { calls.push_back("owner" + from(i)); }
    void masterOnly(int32_t v, const RpcInfo& i) {
        calls.push_back("master " + std::to_string(v) + from(i));
    }
    void profile(std::string id, const RpcInfo& i) { calls.push_back("profile " + id + from(i)); }
    void items(std::shared_ptr<plat::ValueArray> a) {
        calls.push_back(a ? "items " + plat::Value(a).debugString() : "items null");
    }
    void mark(int32_t n) {
        if (!started()) ++callsBeforeStart;
        calls.push_back("mark " + std::to_string(n));
    }
    int callsBeforeStart = 0;
};

// Finds its handlers through its registered base.
struct LoudProbe : Probe {};

struct Thrower : plat::Component {
    int runs = 0;
    void boom() {
        ++runs;
        throw std::runtime_error("boom");
    }
};

// The registry of the networked tests: the multiplayer types and the two above.
std::shared_ptr<const plat::Registry> testRegistry();

constexpr ViewId kManagerView = 10;
constexpr ViewId kSleeperView = 11;

// The map: a manager with a scene view, and an inactive object with one.
inline void buildMap(plat::Engine& e) {
    auto* manager = e.createObject("Manager", nullptr, kManagerView);
    manager->addComponent<NetworkView>();
    manager->addComponent<Probe>();
    auto* sleeper = e.createObject("Sleeper", nullptr, kSleeperView);
    sleeper->setActive(false);
    sleeper->addComponent<NetworkView>();
    sleeper->addComponent<Probe>();
}

// A body: two views (root and hand), sync on the root.
inline void buildBody(plat::GameObject& root) {
    root.addComponent<NetworkView>();
    root.addComponent<Probe>();
    root.addComponent<TransformSync>();
    auto* hand = root.engine().createObject("Hand", &root);
    hand->addComponent<NetworkView>();
    hand->addComponent<Probe>();
}

// Host plus two clients in room "r" with the map loaded everywhere.
struct Trio {
    test::NetDevices net;
    explicit Trio(RoomOptions options = {}, bool join = true, ServiceLimits limits = {})
        : net(3, 1, 1.0f / 60.0f, limits) {
        net.useRegistry(testRegistry());
        net.registerScene("Map", buildMap);
        net.registerPrefab("Body", buildBody);
        net.registerPrefab("Token",
                           [](plat::GameObject& root) { root.addComponent<NetworkView>(); });
        if (join) ok = net.hostAndJoin("r", "Map", options);
    }
    Client& client(size_t i) { return net.client(i); }
    Probe* probe(size_t i, ViewId id) {
        NetworkView* v = client(i).findView(id);
        return v ? v->gameObject().getComponent<Probe>() : nullptr;
    }
    std::vector<std::string> calls(size_t i, ViewId id) {
        Probe* p = probe(i, id);
        return p ? p->calls : std::vector<std::string>{"<no view>"};
    }
    bool logged(size_t i, const std::string& text) { return net.device(i).log().contains(text); }
    bool ok = false;
};

}  // namespace net_test
