#pragma once
// Test support for networked tests: N devices stepped together (test::MultiDevice) on one
// in-process multiplayer service, each device's client wired to it. Link with plat_net.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/scene_files.h"
#include "platform/net/client.h"
#include "platform/net/local_service.h"
#include "platform/net/network_view.h"
#include "tests/support/harness.h"

namespace test {

class NetDevices {
  public:
    // The service's clock moves by each step's frame time, so the send budgets refill as
    // the devices' time runs; `limits` widens or narrows the service's budgets.
    explicit NetDevices(int count, uint64_t seed = 1, float frameTime = 1.0f / 60.0f,
                        plat::net::ServiceLimits limits = {})
        : service_({}, limits), devices_(count, seed, frameTime), frameTime_(frameTime) {
        service_.advance(0);
        for (size_t i = 0; i < devices_.size(); ++i) {
            plat::DeviceScope scope(devices_[i]);
            client(i).useConnector(&service_);
            client(i).setNickname("player" + std::to_string(i));
        }
    }

    static plat::net::ConnectionSettings settings() {
        plat::net::ConnectionSettings s;
        s.appId = "test-app";
        s.gameVersion = "1.0";
        s.region = "eu";
        return s;
    }

    // Gives every device the registry (the component types and their remote-call handlers).
    void useRegistry(const std::shared_ptr<const plat::Registry>& registry) {
        for (size_t i = 0; i < size(); ++i)
            devices_[i].setRegistry(registry);
    }
    // Sets every device up for authored data under `root`, all with the one registry.
    void useAuthoredData(const std::shared_ptr<const plat::Registry>& registry,
                         const std::filesystem::path& root = plat::defaultAssetsRoot()) {
        for (size_t i = 0; i < size(); ++i)
            plat::useAuthoredData(devices_[i], registry, root);
    }

    plat::Device& device(size_t i) { return devices_[i]; }
    plat::net::Client& client(size_t i) { return devices_[i].subsystem<plat::net::Client>(); }
    plat::net::LocalService& service() { return service_; }
    plat::net::LocalLink* link(size_t i) {
        return dynamic_cast<plat::net::LocalLink*>(client(i).link());
    }
    size_t size() const { return devices_.size(); }

    // Device i's copy of a networked object, as its component T (null while it has none).
    template <class T>
    T* copyOn(size_t i, const plat::Component* original) {
        auto* view = original->getComponent<plat::net::NetworkView>();
        plat::net::NetworkView* there = view ? client(i).findView(view->viewId()) : nullptr;
        return there ? there->gameObject().getComponent<T>() : nullptr;
    }

    void step() {
        service_.advance(frameTime_);
        devices_.step();
    }
    void steps(int frames) {
        for (int i = 0; i < frames; ++i)
            step();
    }
    // Steps until `done` holds (checked before each frame); false after `maxFrames`.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 300) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    // Connects every client and waits for the service's welcome.
    bool connectAll() {
        for (size_t i = 0; i < size(); ++i)
            client(i).connect(settings());
        return stepUntil([&] {
            for (size_t i = 0; i < size(); ++i) {
                if (client(i).state() != plat::net::ClientState::ConnectedToMaster) return false;
            }
            return true;
        });
    }

    // Loads a scene on one device now (between frames), as the launcher loads the map.
    void loadScene(size_t i, const std::string& name) {
        plat::DeviceScope scope(device(i));
        device(i).engine().loadScene(name);
    }

    // Registers a scene on every device.
    void registerScene(const std::string& name, const plat::SceneBuilder& builder) {
        for (size_t i = 0; i < size(); ++i)
            device(i).engine().registerScene(name, builder);
    }
    void registerPrefab(const std::string& name, const plat::PrefabBuilder& builder) {
        for (size_t i = 0; i < size(); ++i)
            device(i).engine().registerPrefab(name, builder);
    }

    // Device 0 creates `room` (open, visible, no limit unless given), the others join it,
    // and every device loads `scene` once in the room.
    bool hostAndJoin(const std::string& room, const std::string& scene,
                     plat::net::RoomOptions options = {}) {
        if (!host(room, scene, options)) return false;
        for (size_t i = 1; i < size(); ++i)
            if (!join(i, room, scene)) return false;
        steps(2);
        return true;
    }

    // Connects every client; device 0 creates `room` and loads `scene` once in it. The others
    // stay in the lobby, for tests that choose who joins and when.
    bool host(const std::string& room, const std::string& scene,
              plat::net::RoomOptions options = {}) {
        if (!connectAll()) return false;
        client(0).createRoom(room, options);
        if (!stepUntil([&] { return client(0).inRoom(); })) return false;
        loadScene(0, scene);
        return true;
    }

    // A room for up to `maxPlayers`.
    static plat::net::RoomOptions roomOf(uint8_t maxPlayers) {
        plat::net::RoomOptions o;
        o.maxPlayers = maxPlayers;
        return o;
    }

    // Device i joins `room` and loads `scene` once in it (a late joiner, say).
    bool join(size_t i, const std::string& room, const std::string& scene) {
        client(i).joinRoom(room);
        if (!stepUntil([&] { return client(i).inRoom(); })) return false;
        loadScene(i, scene);
        return true;
    }

  private:
    plat::net::LocalService service_;  // outlives the devices' links
    MultiDevice devices_;
    float frameTime_;
};

}  // namespace test
