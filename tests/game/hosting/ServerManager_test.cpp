// The in-room controller with a host and two clients on the in-process service: leaving after
// the host confirmed the save, the host's leave ending the game for everyone without saving,
// the ping limit, kicks from the host only, the room's options and version, and every exit
// landing in the menu exactly once.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/common/InstanceIdsManager.h"
#include "game/common/PlayerInstancesManager.h"
#include "game/common/PrefKeys.h"
#include "game/hosting/RoomPropertyKeys.h"
#include "game/hosting/ServerManager.h"
#include "game/hosting/ServerNotificationsManager.h"
#include "game/player/PlayerController.h"
#include "game/registry.h"
#include "game/save/SaveData.h"
#include "game/save/SaveLoadManager.h"
#include "game/save/SerializationManager.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/core/version.h"
#include "platform/net/network_view.h"
#include "platform/physics/collider.h"
#include "platform/storage/preferences.h"
#include "tests/game/common/scene_parts.h"
#include "tests/game/common/session_parts.h"
#include "tests/support/net_harness.h"

namespace {

const glm::vec3 kSpawn{20.0f, 0.0f, 30.0f};

// Every device builds this same map, and the fixed view ids 900 and 960 let the save manager and
// the chat on one device address their counterparts on the others. The ground box is 1 high and
// centred at -0.5, so its top lies at height 0.
void buildMap(plat::Engine& e) {
    plat::GameObject* ground = e.createObject("Ground");
    ground->setStatic(true);
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<plat::phys::BoxCollider>()->setSize({400, 1, 400});
    e.instantiate("HUD");
    e.createObject("Players")->addComponent<PlayerInstancesManager>();
    e.createObject("InstanceIds")->addComponent<InstanceIdsManager>();
    scene_parts::addSpawnMarker(e, kSpawn);
    plat::GameObject* chat = e.createObject("Chat");
    chat->addComponent<plat::net::NetworkView>(960);
    chat->addComponent<ServerNotificationsManager>()->notificationsArea =
        chat->addComponent<plat::ui::Text>();
    plat::GameObject* saves = e.createObject("SaveManager");
    saves->addComponent<plat::net::NetworkView>(900);
    saves->addComponent<SaveLoadManager>()->pref_playerGO = plat::PrefabRef("Player");
    e.createObject("ServerManager")->addComponent<ServerManager>()->pref_playerManager =
        plat::PrefabRef("TestPlayerManager");
}

// The version is the running one, so the controller stays in the room; a test that wants another
// version overwrites that key.
plat::net::Properties roomProperties(bool pvp, bool creative) {
    return {{RoomPropertyKeys::VersionKey, plat::Value(std::string(plat::kGameVersion))},
            {RoomPropertyKeys::PvpKey, plat::Value(pvp)},
            {RoomPropertyKeys::CreativeKey, plat::Value(creative)}};
}

// Three devices on one network, with device 0 as host. Helpers enter a device's scope before
// touching a singleton, because each device has its own instances. menuLoads counts the menu loads
// per device, which is how a test tells one exit from two overlapping ones.
class ServerManagerTest : public ::testing::Test {
  protected:
    ServerManagerTest() {
        net.useAuthoredData(buildGameRegistry());
        net.registerScene("RoomMap", buildMap);
        // The menu is a stand-in: what matters here is that it loads, and how often.
        net.registerScene("MainMenu", [](plat::Engine& e) { e.createObject("Menu"); });
        net.registerPrefab("TestPlayerManager", [](plat::GameObject& root) {
            root.addComponent<plat::net::NetworkView>();
        });
        // The index is captured by value, since the hook runs long after this loop has ended.
        for (size_t i = 0; i < net.size(); ++i) {
            plat::Device& d = net.device(i);
            d.engine().addSceneLoadedHook([this, i](const std::string& scene) {
                if (scene == "MainMenu") ++menuLoads[i];
            });
        }
        session_parts::namePlayersAndHostWorld(net, true);
    }

    // Waits until both clients hold their profile. Leaving depends on it: a client with a profile
    // waits for the host to store its save, one without leaves at once.
    bool allInRoom(plat::net::Properties properties = roomProperties(false, false)) {
        plat::net::RoomOptions options;
        options.maxPlayers = 4;
        options.customProperties = std::move(properties);
        if (!net.hostAndJoin("room", "RoomMap", options)) return false;
        return net.stepUntil(
            [&] { return saves(1)->profileReceived() && saves(2)->profileReceived(); });
    }
    // Makes device i the current one while f runs, so that singletons and per-device statics
    // resolve to that device.
    template <class F>
    auto on(size_t i, F f) {
        plat::DeviceScope scope(net.device(i));
        return f();
    }
    SaveLoadManager* saves(size_t i) {
        return on(i, [] { return SaveLoadManager::instance->get(); });
    }
    ServerManager* controller(size_t i) {
        return on(i, [] { return ServerManager::instance->get(); });
    }
    bool inMenu(size_t i) { return net.device(i).engine().activeSceneName() == "MainMenu"; }
    bool logged(size_t i, const std::string& text) { return net.device(i).log().contains(text); }
    // The result is null when no body appeared within the three steps, so callers check it before
    // use.
    PlayerController* spawn(size_t i) {
        on(i, [&] {
            controller(i)->spawnPlayer();
            return 0;
        });
        net.steps(3);
        return saves(i)->localBody();
    }
    // This only starts the exit. Online, the confirmation and the menu load come over later steps.
    void leave(size_t i) {
        on(i, [&] {
            controller(i)->requestLeaveServer();
            return 0;
        });
    }
    // The host's world file's entry for a player.
    std::shared_ptr<PlayerProfile> filed(const std::string& id) {
        // Loads the world from storage on every call, so it shows what the host has really written
        // and not what it holds in memory. The result is null when the file or the player's entry
        // is absent.
        return on(0, [&]() -> std::shared_ptr<PlayerProfile> {
            auto world = SerializationManager::Load("w1");
            if (!world) return nullptr;
            for (auto& p : world->AllPlayerData)
                if (p && p->playerId == id) return p;
            return nullptr;
        });
    }

    test::NetDevices net{3};
    int menuLoads[3] = {0, 0, 0};
};

TEST_F(ServerManagerTest, TheRoomsOptionsAndThePlayerNumberAreReadWhenTheMapLoads) {
    struct Case {
        const char* why;
        plat::net::Properties properties;
        bool pvp;
        bool creative;
        bool logged;  // the missing options are logged
    };
    const std::string version = plat::kGameVersion;
    // A missing option and one of the wrong kind end alike: pvp falls back to true, creative to
    // false, and each is logged. The integer 0 is not read as false, which is why pvp is still
    // true in the last case.
    const Case cases[] = {
        {"as set", roomProperties(false, true), false, true, false},
        {"the other way", roomProperties(true, false), true, false, false},
        {"missing", {{RoomPropertyKeys::VersionKey, plat::Value(version)}}, true, false, true},
        {"not bools",
         {{RoomPropertyKeys::VersionKey, plat::Value(version)},
          {RoomPropertyKeys::PvpKey, plat::Value(0)},
          {RoomPropertyKeys::CreativeKey, plat::Value("yes")}},
         true,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets its own pair of devices, so log lines and option values from an earlier
        // case cannot satisfy the checks of a later one.
        test::NetDevices two{2};
        two.useAuthoredData(buildGameRegistry());
        two.registerScene("RoomMap", buildMap);
        plat::net::RoomOptions options;
        options.customProperties = c.properties;
        ASSERT_TRUE(two.hostAndJoin("room", "RoomMap", options));
        for (size_t i = 0; i < 2; ++i) {
            // The options are statics kept per device, so they must be read inside the scope of
            // the device being checked.
            plat::DeviceScope scope(two.device(i));
            EXPECT_EQ(ServerManager::pvp.get(), c.pvp);
            EXPECT_EQ(ServerManager::creative.get(), c.creative);
            EXPECT_EQ(ServerManager::playerId.get(), two.client(i).localActor());
            EXPECT_EQ(two.device(i).log().contains("Room has no pvp property"), c.logged);
            EXPECT_EQ(two.device(i).log().contains("Room has no creative property"), c.logged);
        }
    }
}

TEST_F(ServerManagerTest, EveryClientMakesItsOwnPlayerManagerSeenByAll) {
    ASSERT_TRUE(allInRoom());
    for (size_t i = 0; i < 3; ++i) {
        plat::GameObject* mine = controller(i)->myManager.get();
        ASSERT_NE(mine, nullptr) << i;
        auto* view = mine->getComponent<plat::net::NetworkView>();
        EXPECT_TRUE(on(i, [&] { return view->isMine(); })) << i;
        // Each manager is looked up by its view id on all three clients, its owner included, which
        // makes nine lookups in total.
        for (size_t j = 0; j < 3; ++j) {
            EXPECT_NE(net.client(j).findView(view->viewId()), nullptr) << i << " on " << j;
        }
    }
}

TEST_F(ServerManagerTest, AClientLeavesOnceTheHostHasStoredItsSave) {
    ASSERT_TRUE(allInRoom());
    PlayerController* body = spawn(1);
    ASSERT_NE(body, nullptr);
    on(1, [&] {
        // 35 differs from the 100 of an untouched profile, so finding it in the file proves that
        // this save arrived.
        body->setHealth(35);
        return 0;
    });
    leave(1);
    EXPECT_TRUE(net.client(1).inRoom());  // not before the confirmation
    ASSERT_TRUE(net.stepUntil([&] { return inMenu(1); }));
    net.steps(5);
    ASSERT_NE(filed("player1"), nullptr);
    EXPECT_EQ(filed("player1")->health, 35);
    EXPECT_EQ(menuLoads[1], 1);
    EXPECT_TRUE(logged(1, "player1 已离开服务器。"));
    // The others play on, told in the chat.
    for (size_t i : {0u, 2u}) {
        EXPECT_TRUE(net.client(i).inRoom()) << i;
        EXPECT_EQ(menuLoads[i], 0) << i;
        // The newest line is at index 0. The leaver logs the bare notice, while those who stay get
        // it in the chat with the "Server: " prefix.
        EXPECT_EQ(on(i, [] { return ServerNotificationsManager::instance.get()->lines[0]; }),
                  "Server: player1 已离开服务器。")
            << i;
    }
}

TEST_F(ServerManagerTest, AClientWhoseProfileNeverCameLeavesAtOnce) {
    // Player 2 asks for a profile in a name that is not its own, so the host never answers.
    on(2, [&] {
        // The name has to change before joining, because the profile request carries it.
        net.device(2).prefs().setString(PrefKeys::usernameKey, "someoneElse");
        return 0;
    });
    plat::net::RoomOptions options;
    options.customProperties = roomProperties(false, false);
    ASSERT_TRUE(net.hostAndJoin("room", "RoomMap", options));
    net.steps(10);
    ASSERT_FALSE(saves(2)->profileReceived());
    leave(2);
    // The small limit matters: no confirmation can come for a player without a profile, so the
    // exit must not wait for one.
    ASSERT_TRUE(net.stepUntil([&] { return inMenu(2); }, 10));
    EXPECT_EQ(menuLoads[2], 1);
}

TEST_F(ServerManagerTest, TheHostLeavingSendsEveryoneToTheMenuWithoutTheirSave) {
    ASSERT_TRUE(allInRoom());
    PlayerController* hostBody = spawn(0);
    ASSERT_NE(hostBody, nullptr);
    // The counter is shared with the subscribed callbacks, so it stays valid for as long as any of
    // them is kept.
    auto clientSaves = std::make_shared<int>(0);
    for (size_t i : {1u, 2u}) {
        ASSERT_NE(spawn(i), nullptr);
        on(i, [&] {
            saves(i)->onDataSave.subscribe([clientSaves] { ++*clientSaves; });
            // This change is made only on the client. It must be lost, as the file checks at the
            // end of the test show.
            saves(i)->localBody()->setHealth(20);
            return 0;
        });
    }
    on(0, [&] {
        hostBody->setHealth(60);
        return 0;
    });
    leave(0);
    ASSERT_TRUE(net.stepUntil([&] { return inMenu(0) && inMenu(1) && inMenu(2); }));
    net.steps(5);
    // The clients were sent out without running their save step, although both had a body and a
    // changed health.
    EXPECT_EQ(*clientSaves, 0);
    ASSERT_NE(filed("player0"), nullptr);
    EXPECT_EQ(filed("player0")->health, 60);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(menuLoads[i], 1) << i;
        EXPECT_FALSE(net.client(i).inRoom()) << i;
        EXPECT_TRUE(logged(i, "player" + std::to_string(i) + " 已离开服务器。")) << i;
    }
    for (size_t i : {1u, 2u}) {
        ASSERT_NE(filed("player" + std::to_string(i)), nullptr);
        // The host's file still has the clients' starting health of 100 and not the 20 set above;
        // only the host's own 60 was written.
        EXPECT_EQ(filed("player" + std::to_string(i))->health, 100) << i;
    }
}

TEST_F(ServerManagerTest, AClientOverThePingLimitLeavesWithinACheckInterval) {
    ASSERT_TRUE(allInRoom());
    net.link(0)->setPing(5000);  // the host never checks
    // The two values sit on either side of the limit: 350 is still allowed, and 351 is the first
    // ping that makes a client leave.
    net.link(1)->setPing(351);
    net.link(2)->setPing(350);
    net.steps(6 * 60);
    EXPECT_FALSE(inMenu(1));  // the first check comes after 7 seconds
    // At 60 steps a second, 360 + 62 = 422 steps is just past the check at 7 seconds, which falls
    // on step 420.
    net.steps(60 + 2);
    EXPECT_TRUE(inMenu(1));
    EXPECT_EQ(menuLoads[1], 1);
    // Another 20 seconds cover at least two more checks, so the client at exactly 350 and the host
    // are not merely waiting for their turn.
    net.steps(20 * 60);
    EXPECT_FALSE(inMenu(0));
    EXPECT_FALSE(inMenu(2));
    EXPECT_TRUE(net.client(0).inRoom());
    EXPECT_TRUE(net.client(2).inRoom());
}

TEST_F(ServerManagerTest, OnlyTheHostCanKickAPlayer) {
    ASSERT_TRUE(allInRoom());
    // The target is copied out of the host's player list, so both calls below name exactly the
    // same player and differ only in who makes them.
    const plat::net::Player target = *net.client(0).player(net.client(1).localActor());
    on(2, [&] {
        ServerManager::KickPlayer(target);
        return 0;
    });
    // The steps give a kick sent by client 2 time to arrive; without them the checks would pass
    // too early.
    net.steps(10);
    EXPECT_TRUE(net.client(1).inRoom());
    EXPECT_FALSE(inMenu(1));
    on(0, [&] {
        ServerManager::KickPlayer(target);
        return 0;
    });
    ASSERT_TRUE(net.stepUntil([&] { return inMenu(1); }));
    net.steps(5);
    EXPECT_EQ(menuLoads[1], 1);  // disconnected: left the room and lost the connection, one menu
    EXPECT_FALSE(net.client(1).isConnected());
    for (size_t i : {0u, 2u}) {
        EXPECT_TRUE(net.client(i).inRoom()) << i;
        EXPECT_EQ(menuLoads[i], 0) << i;
    }
}

TEST_F(ServerManagerTest, AFocusChangeSavesWithoutLeaving) {
    ASSERT_TRUE(allInRoom());
    PlayerController* body = spawn(1);
    ASSERT_NE(body, nullptr);
    on(1, [&] {
        body->setHealth(45);
        return 0;
    });
    // Losing the focus and regaining it each trigger a save. The health changes in between, so 45
    // can only come from the first save and 25 only from the second.
    net.device(1).setApplicationFocus(false);
    net.steps(5);
    ASSERT_NE(filed("player1"), nullptr);
    EXPECT_EQ(filed("player1")->health, 45);
    on(1, [&] {
        body->setHealth(25);
        return 0;
    });
    net.device(1).setApplicationFocus(true);
    net.steps(5);
    EXPECT_EQ(filed("player1")->health, 25);
    EXPECT_TRUE(net.client(1).inRoom());
    EXPECT_EQ(menuLoads[1], 0);
}

TEST_F(ServerManagerTest, ARoomOfAnotherVersionIsLeftQuietly) {
    plat::net::Properties properties = roomProperties(false, false);
    properties[RoomPropertyKeys::VersionKey] = plat::Value(std::string("0.0-other"));
    plat::net::RoomOptions options;
    options.customProperties = properties;
    // A host of another version, whose map is not ours.
    ASSERT_TRUE(net.connectAll());
    // The host creates the room through its client alone and never loads the map, so no controller
    // runs on its side and it stays in the room.
    net.client(0).createRoom("room", options);
    ASSERT_TRUE(net.stepUntil([&] { return net.client(0).inRoom(); }));
    ASSERT_TRUE(net.join(1, "room", "RoomMap"));
    ASSERT_TRUE(net.stepUntil([&] { return inMenu(1); }));
    net.steps(5);
    EXPECT_EQ(menuLoads[1], 1);
    EXPECT_FALSE(net.client(1).inRoom());
    // Quietly means without the leave notice that the other exits log.
    EXPECT_FALSE(logged(1, "已离开服务器"));
    EXPECT_TRUE(net.client(0).inRoom());
}

TEST_F(ServerManagerTest, SinglePlayerSavesThenDisconnects) {
    plat::Device& d = net.device(0);
    // The scope is held for the whole test, so singletons can be used directly here without on().
    plat::DeviceScope scope(d);
    // Offline mode has to be on before the room is created, so that the room is local and no
    // connection is needed.
    net.client(0).setOfflineMode(true);
    plat::net::RoomOptions options;
    options.customProperties = roomProperties(true, false);
    ASSERT_TRUE(net.client(0).createRoom("solo", options));
    d.engine().loadScene("RoomMap");
    net.steps(3);
    PlayerController* body = spawn(0);
    ASSERT_NE(body, nullptr);
    body->setHealth(15);
    controller(0)->requestLeaveServer();
    // No step lies between the request and this check. In single-player the save is written within
    // requestLeaveServer itself, with no host to wait for.
    ASSERT_NE(filed("player0"), nullptr);  // written before the disconnect
    EXPECT_EQ(filed("player0")->health, 15);
    ASSERT_TRUE(net.stepUntil([&] { return inMenu(0); }, 10));
    net.steps(5);
    EXPECT_EQ(menuLoads[0], 1);
    // Leaving also switches offline mode off, so the menu starts with a client that can connect
    // again.
    EXPECT_FALSE(net.client(0).offlineMode());
}

}  // namespace
