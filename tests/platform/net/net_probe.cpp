// A game client in its own process for the relay test: the host creates a room, makes an
// object with a buffered call, then answers pings; the guest finds the room in the lobby,
// joins, checks the object and the replayed call after its load, pings the host and leaves.
// The mover hosts like the host and, once the watcher is there, moves its object over a
// network that loses every pose, the rest pose included; the watcher checks that none came
// and that a keyframe then brings its copy to where the object stopped.
//   net_probe --relay 127.0.0.1:PORT --role host|guest|mover|watcher --room NAME
// Exits 0 when its part went as expected, 1 on failure, 2 when its deadline passed.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"
#include "platform/net/net_types.h"
#include "platform/net/network_view.h"
#include "platform/net/relay.h"
#include "platform/net/rpc.h"
#include "platform/net/transform_sync.h"
#include "platform/net/wire.h"
#include "tests/support/harness.h"

namespace {

using namespace plat::net;

// Sits on both the scene's manager and the crate. The lists keep arrival order and repeats, and
// the main loop compares them whole, so a lost, doubled or reordered call shows up as a mismatch.
struct Echo : plat::Component {
    std::vector<int> pongs;
    std::vector<int> marks;
    void ping(int32_t n, const RpcInfo& info) {
        std::printf("host: ping %d from %s\n", n, info.senderNickname.c_str());
        // The answer goes out through the view of the same object, to everyone but the answering
        // host, so the guest's copy of the manager receives it.
        gameObject().getComponent<NetworkView>()->rpc("pong", RpcTarget::Others, {plat::Value(n)});
    }
    void pong(int32_t n) { pongs.push_back(n); }
    void mark(int32_t n) { marks.push_back(n); }
};

// Anyone may ping, but a pong counts only from the master, which here is the process that created
// the room.
PLAT_COMPONENT(Echo) {
    rpcHandlers(type)
        .on("ping", &Echo::ping, RpcRule::anyone())
        .on("pong", &Echo::pong, RpcRule::master())
        .on("mark", &Echo::mark);
}

std::shared_ptr<const plat::Registry> registry() {
    return plat::Registry::build([](plat::Registry& r) {
        registerNetTypes(r);
        PLAT_REGISTER(r, Echo);
    });
}

// The relay link with a switch that loses every object sync on the way up.
class LossyLink final : public Link {
  public:
    // The flag is held by reference, so whoever owns it can switch the loss while the link is in
    // use; it must outlive the link.
    LossyLink(std::unique_ptr<Link> link, const bool& lose) : link_(std::move(link)), lose_(lose) {}
    // A dropped sync is reported as sent, so the sender has no sign of the loss and cannot react
    // to it. Everything else passes, including calls and bytes that do not decode.
    bool sendBytes(Bytes bytes, bool reliable) override {
        if (lose_) {
            auto m = decodeUp(bytes);
            if (m && std::holds_alternative<up::Sync>(*m)) return true;
        }
        return link_->sendBytes(std::move(bytes), reliable);
    }
    double now() const override { return link_->now(); }
    void flush() override { link_->flush(); }
    void poll(std::vector<DownMessage>& out) override { link_->poll(out); }
    bool closed() const override { return link_->closed(); }
    DisconnectCause closeCause() const override { return link_->closeCause(); }
    int pingMs() const override { return link_->pingMs(); }

  private:
    std::unique_ptr<Link> link_;
    const bool& lose_;
};

// Wraps each link the relay connector opens. The switch lives here rather than in the link, so it
// can be reached before any link exists.
class LossyConnector final : public Connector {
  public:
    explicit LossyConnector(const std::string& relay) : relay_(relay) {}
    std::unique_ptr<Link> open(const std::string& region, std::string& error) override {
        auto link = relay_.open(region, error);
        // A failed open stays null and keeps the error text the relay connector wrote.
        return link ? std::make_unique<LossyLink>(std::move(link), lose) : nullptr;
    }
    bool lose = false;

  private:
    RelayConnector relay_;
};

int fail(const char* why) {
    std::printf("probe failed: %s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string relay, role, room;
    // Reads flag and value in pairs. Unknown flags are skipped with their value, and a last flag
    // without a value is ignored, which the check below then reports if it was needed.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--relay")) relay = argv[i + 1];
        if (!std::strcmp(argv[i], "--role")) role = argv[i + 1];
        if (!std::strcmp(argv[i], "--room")) room = argv[i + 1];
    }
    bool moving = role == "mover" || role == "watcher";
    if (relay.empty() || room.empty() || (role != "host" && role != "guest" && !moving)) {
        std::fprintf(stderr,
                     "usage: net_probe --relay HOST:PORT --role host|guest|mover|watcher "
                     "--room NAME\n");
        return 1;
    }

    test::TempDir dir;
    plat::DeviceOptions o;
    o.name = role;
    o.dataDir = dir.path();
    o.echoLog = false;
    plat::Device device(o);
    device.setRegistry(registry());
    plat::Engine& engine = device.engine();
    // All roles build the same scene, and the 10 given to the manager is the view id that the main
    // loop looks up with findView(10).
    engine.registerScene("Map", [](plat::Engine& e) {
        auto* manager = e.createObject("Manager", nullptr, 10);
        manager->addComponent<NetworkView>();
        manager->addComponent<Echo>();
    });
    engine.registerPrefab("Crate", [](plat::GameObject& root) {
        root.addComponent<NetworkView>();
        root.addComponent<Echo>();
        root.addComponent<TransformSync>();
    });
    Client& client = device.subsystem<Client>();
    auto connector = std::make_unique<LossyConnector>(relay);
    // Taken before the connector is handed over. The move passes on only the pointer, so the
    // reference stays good as long as the client keeps the connector.
    bool& lose = connector->lose;
    client.useConnector(std::move(connector));
    client.setNickname(role);

    bool hosting = role == "host" || role == "mover";
    bool sawRoom = false, left = false, guestGone = false, guestCame = false;
    ViewId crateId = 0;
    client.onConnectedToMaster.subscribe([&] {
        if (hosting) {
            RoomOptions options;
            options.maxPlayers = 4;
            options.open = false;  // opened once its world is ready, as the game does
            options.customProperties = {{"v", plat::Value("probe")}};
            options.lobbyProperties = {"v"};
            // The room starts closed, and joiners wait for an open one, so none can enter before
            // the crate and its buffered call are made.
            client.createRoom(room, options);
        } else if (!left) {
            client.joinLobby();
        }
    });
    client.onRoomListUpdate.subscribe([&](const std::vector<RoomInfo>& rooms) {
        for (auto& r : rooms) {
            // The lobby list can come several times; sawRoom lets only the first fitting entry
            // start a join.
            if (r.name == room && r.open && !r.removed && r.properties.count("v") && !sawRoom) {
                sawRoom = true;
                client.joinRoom(room);
            }
        }
    });
    client.onJoinedRoom.subscribe([&] { engine.loadScene("Map"); });
    client.onPlayerEnteredRoom.subscribe([&](const Player&) { guestCame = true; });
    client.onPlayerLeftRoom.subscribe([&](const Player&) { guestGone = true; });
    client.onLeftRoom.subscribe([&] { left = true; });
    // Below zero means still running. The loop ends as soon as a callback or a role's own steps
    // set 0 or 1.
    int result = -1;
    client.onDisconnected.subscribe([&](DisconnectCause c) {
        std::printf("%s: disconnected (%s): %s\n", role.c_str(), causeName(c),
                    client.lastDisconnectMessage().c_str());
        result = 1;
    });
    {
        plat::DeviceScope scope(device);
        ConnectionSettings s;
        s.appId = "probe";
        s.gameVersion = "probe";
        client.connect(s);
    }

    // Measured on the real clock, because the other side is a separate process and may never show
    // up.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int pinged = 0;
    const glm::vec3 rest(4, 2, 3);
    int lossFrames = -1;  // the mover: frames of loss left once it moved
    int mendFrames = -1;  // the watcher: frames since the loss ended
    bool readySent = false;
    while (result < 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::printf("%s: deadline passed\n", role.c_str());
            return 2;
        }
        // A pass advances the game by 1/60 s but sleeps only about a millisecond, so the frame
        // counts below measure game time, not real time.
        device.step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        plat::DeviceScope scope(device);
        // Tested before the manager is looked up: out of the room there is no manager, and the
        // loop would skip on until the deadline.
        if (!hosting && left) {
            result = 0;
            break;
        }
        // Stays null until the room is joined, the map is loaded and the held traffic is let
        // through, so the roles below start with the replayed state in place.
        NetworkView* manager =
            client.inRoom() && !client.holdingRoomTraffic() ? client.findView(10) : nullptr;
        if (!manager) continue;
        if (hosting) {
            // Runs once, and its order matters: the crate, then its buffered call, then the
            // opening of the room. Whoever joins must get both from the replay.
            if (!crateId) {
                plat::GameObject* crate = client.instantiateRoomObject("Crate", glm::vec3(1, 2, 3),
                                                                       glm::quat(1, 0, 0, 0));
                if (!crate) return fail("no crate");
                crateId = crate->getComponent<NetworkView>()->viewId();
                crate->getComponent<NetworkView>()->rpc("mark", RpcTarget::OthersBuffered,
                                                        {plat::Value(41)});
                client.setRoomOpen(true);
            }
            // Both flags are needed, so the host finishes only after a guest has come and left
            // again.
            if (guestCame && guestGone) result = 0;
            if (!moving) continue;
            auto& marks = manager->gameObject().getComponent<Echo>()->marks;
            plat::GameObject* crate = crateId ? &client.findView(crateId)->gameObject() : nullptr;
            // The watcher's mark 1 starts the loss. The count goes from -1 to 30 and down to 0,
            // where neither branch matches again, so this happens once.
            if (lossFrames < 0 && marks == std::vector<int>{1} && crate) {
                // The watcher has the crate: move it where every pose is lost.
                lose = true;
                crate->transform().setPosition(rest);
                lossFrames = 30;  // half a second: the moving pose and the rest pose go out
            } else if (lossFrames > 0 && --lossFrames == 0) {
                // Loss ends before mark 2 is sent, so when the watcher sees the mark, later
                // keyframes can get through.
                lose = false;
                manager->rpc("mark", RpcTarget::Others, {plat::Value(2)});
            }
            continue;
        }
        auto* echo = manager->gameObject().getComponent<Echo>();
        if (moving) {
            // The creator's actor number sits above bit 32 and a running count below it: actor 1's
            // first view is 4294967296 + 1.
            NetworkView* crate = client.findView((ViewId(1) << 32) + 1);
            if (!crate) return fail("the crate did not arrive before the map's traffic");
            // Sent once only, since the mover compares its marks with exactly one entry of 1.
            if (!readySent) {
                readySent = true;
                manager->rpc("mark", RpcTarget::Host, {plat::Value(1)});
            }
            glm::vec3 at = crate->transform().position();
            // On mark 2 the copy must still be away from the rest pose, or the loss did not work
            // and the keyframe would prove nothing. Counting starts after that.
            if (mendFrames < 0 && echo->marks == std::vector<int>{2}) {
                if (at == rest) return fail("the lost poses arrived anyway");
                mendFrames = 0;
            } else if (mendFrames >= 0 && !left) {
                if (at == rest) {
                    std::printf("watcher: a keyframe mended the lost rest pose after %d frames\n",
                                mendFrames);
                    // Leaving sets the left flag through its callback, and a later pass turns that
                    // into success.
                    client.leaveRoom();
                } else if (++mendFrames > 180) {
                    return fail("no keyframe brought the copy to its rest pose");
                }
            }
            continue;
        }
        // The inner loop leaves pinged at 4, so these checks and the three pings happen once, on
        // the first frame with a manager.
        if (pinged == 0) {
            NetworkView* crate = client.findView((ViewId(1) << 32) + 1);
            if (!crate) return fail("the crate did not arrive before the map's traffic");
            auto& marks = crate->gameObject().getComponent<Echo>()->marks;
            if (marks != std::vector<int>{41}) return fail("the buffered call did not replay");
            if (crate->transform().position() != glm::vec3(1, 2, 3)) return fail("crate misplaced");
            for (pinged = 1; pinged <= 3; ++pinged)
                manager->rpc("ping", RpcTarget::Host, {plat::Value(pinged)});
        }
        // The whole list is compared, so three answers in the wrong order never match and the
        // guest runs into its deadline.
        if (echo->pongs == std::vector<int>{1, 2, 3} && !left) {
            std::printf("guest: ping %d ms, pongs in order\n", client.ping());
            client.leaveRoom();
        }
    }
    std::printf("%s: %s\n", role.c_str(), result == 0 ? "ok" : "failed");
    return result;
}
