// The save manager with a host and two clients on the in-process service: profiles made at a
// spawn point and sent to their own player only, saves that reach the host's world file before
// they are confirmed, forged calls dropped, the spawn's push into the body, the user-name
// check and the fresh world record of a joining client.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "game/common/InstanceIdsManager.h"
#include "game/common/LayerMasks.h"
#include "game/common/PlayerInstancesManager.h"
#include "game/common/PrefKeys.h"
#include "game/hosting/PendingMenuMessage.h"
#include "game/hosting/ServerManager.h"
#include "game/items/ClothingManager.h"
#include "game/items/HotbarManager.h"
#include "game/items/HotbarScript.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "game/player/EffectManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerManager.h"
#include "game/player/PoseManager.h"
#include "game/registry.h"
#include "game/save/Autosaver.h"
#include "game/save/GameplayAdsManager.h"
#include "game/save/SaveData.h"
#include "game/save/SaveLoadManager.h"
#include "game/save/SaveUI.h"
#include "game/save/SerializationManager.h"
#include "game/ui/PlayerNotifications.h"
#include "game/world/EnvironmentManager.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/net/network_view.h"
#include "platform/storage/preferences.h"
#include "platform/ui/image.h"
#include "tests/game/common/scene_parts.h"
#include "tests/game/common/session_parts.h"
#include "tests/game/save/save_test_support.h"
#include "tests/support/net_harness.h"

namespace {

const glm::vec3 kSpawn{20.0f, 0.0f, 30.0f};
constexpr plat::net::ViewId kSaveView = 900;
constexpr plat::net::ViewId kEnvironmentView = 950;

void buildMap(plat::Engine& e) {
    // The terrain: the ground, and a mesa whose top stands at 35.
    scene_parts::addMesaTerrain(e, 400, 100, 100);
    e.instantiate("HUD");
    e.createObject("Players")->addComponent<PlayerInstancesManager>();
    e.createObject("InstanceIds")->addComponent<InstanceIdsManager>();
    scene_parts::addSpawnMarker(e, kSpawn);
    plat::GameObject* button = e.createObject("SpawnButton");
    auto* spawnButton = button->addComponent<plat::ui::Button>();
    auto* spawnText = button->addComponent<plat::ui::Text>();
    e.createObject("Items")->addComponent<itemsDatabase>();
    scene_parts::addSlottedInventory(e);
    plat::GameObject* bar = e.createObject("Hotbar");
    auto* hotbar = bar->addComponent<HotbarManager>();
    for (const char* name : {"Slot0", "Slot1"}) {
        plat::GameObject* slot = e.createObject(name, bar);
        auto* button = slot->addComponent<HotbarScript>();
        button->icon = slot->addComponent<plat::ui::Image>();
        hotbar->hotbars.emplace_back(button);
    }
    plat::GameObject* saves = e.createObject("SaveManager");
    saves->addComponent<plat::net::NetworkView>(kSaveView);
    auto* manager = saves->addComponent<SaveLoadManager>();
    manager->spawnButton = spawnButton;
    manager->spawnText = spawnText;
    manager->pref_playerGO = plat::PrefabRef("Player");
    auto* indicator = saves->addComponent<SaveUI>();
    for (const char* name : {"Save", "Leave"}) {
        plat::GameObject* o = e.createObject(name + std::string("Button"));
        auto* button = o->addComponent<plat::ui::Button>();
        auto* label = o->addComponent<plat::ui::Text>();
        (name[0] == 'S' ? indicator->saveButton : indicator->leaveButton) = button;
        (name[0] == 'S' ? indicator->saveButtonText : indicator->leaveButtonText) = label;
    }
    saves->addComponent<Autosaver>();
    e.createObject("Ads")->addComponent<GameplayAdsManager>();
    plat::GameObject* environment = e.createObject("Environment");
    environment->addComponent<plat::net::NetworkView>(kEnvironmentView);
    environment->addComponent<EnvironmentManager>();
}

class SaveLoadManagerTest : public ::testing::Test {
  protected:
    SaveLoadManagerTest() {
        net.useAuthoredData(buildGameRegistry());
        net.registerScene("SaveMap", buildMap);
        // The host's world.
        auto world = session_parts::namePlayersAndHostWorld(net, true);
        plat::DeviceScope scope(net.device(0));
        world->serverData->itemInstanceId = 41;
        world->serverData->time = 21.5f;
    }

    bool allInRoom() {
        plat::net::RoomOptions options;
        options.maxPlayers = 4;
        options.open = false;  // as the launcher makes it: the host's map opens it
        if (!net.hostAndJoin("room", "SaveMap", options)) return false;
        // Each client's player manager, as the in-room controller makes it.
        for (size_t i = 0; i < net.size(); ++i) {
            plat::DeviceScope scope(net.device(i));
            net.client(i).instantiate("PlayerManager", glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        }
        return net.stepUntil(
            [&] { return manager(1).profileReceived() && manager(2).profileReceived(); });
    }
    SaveLoadManager& manager(size_t i) {
        plat::DeviceScope scope(net.device(i));
        return *SaveLoadManager::instance->get();
    }
    template <class F>
    auto on(size_t i, F f) {
        plat::DeviceScope scope(net.device(i));
        return f();
    }
    std::shared_ptr<PlayerProfile> current(size_t i) {
        return on(i, [] { return PlayerProfile::current.get(); });
    }
    // The host's stored entry for a player, in memory.
    std::shared_ptr<PlayerProfile> entry(const std::string& id) {
        return on(0, [&]() -> std::shared_ptr<PlayerProfile> {
            for (auto& p : SaveData::current->AllPlayerData)
                if (p && p->playerId == id) return p;
            return nullptr;
        });
    }
    // The entry as the host's world file holds it.
    std::shared_ptr<PlayerProfile> filed(const std::string& id) {
        return on(0, [&]() -> std::shared_ptr<PlayerProfile> {
            auto world = SerializationManager::Load("w1");
            if (!world) return nullptr;
            for (auto& p : world->AllPlayerData)
                if (p && p->playerId == id) return p;
            return nullptr;
        });
    }
    // Counts this device's save confirmations from now on.
    std::shared_ptr<int> confirmations(size_t i) {
        auto n = std::make_shared<int>(0);
        manager(i).onSaveConfirm.subscribe([n] { ++*n; });
        return n;
    }
    void rpc(size_t i, const std::string& method, plat::net::RpcTarget target,
             plat::ValueArray args) {
        plat::DeviceScope scope(net.device(i));
        net.client(i).findView(kSaveView)->rpc(method, target, std::move(args));
    }
    PlayerController* spawn(size_t i) {
        on(i, [&] {
            manager(i).spawnPlayer();
            return 0;
        });
        net.steps(3);
        return manager(i).localBody();
    }

    test::NetDevices net{3};
};

TEST_F(SaveLoadManagerTest, EveryPlayerGetsItsOwnProfileAtASpawnPoint) {
    ASSERT_TRUE(allInRoom());
    // The host restored the world's counter and made three entries, each at the spawn point.
    EXPECT_EQ(on(0, [] { return InstanceIdsManager::instance_id.get(); }), 41);
    for (const char* id : {"player0", "player1", "player2"}) {
        auto p = entry(id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_TRUE(p->spawned);
        EXPECT_EQ(p->position, kSpawn);
        EXPECT_EQ(p->health, 100);
        EXPECT_EQ(p->hunger, 100);
    }
    EXPECT_EQ(current(0), entry("player0"));  // the host's current profile is its entry
    // Each client took only the answer meant for it (both answers went to all).
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(current(i)->playerId, "player" + std::to_string(i));
        auto* text = on(i, [] { return SaveLoadManager::instance->get()->spawnText.get(); });
        EXPECT_EQ(text->text, "开始");
        EXPECT_TRUE(
            on(i, [] { return SaveLoadManager::instance->get()->spawnButton->interactable; }));
    }
}

TEST_F(SaveLoadManagerTest, AClientsSaveIsConfirmedOnlyAfterTheWorldFileHoldsIt) {
    ASSERT_TRUE(allInRoom());
    PlayerController* body = spawn(1);
    ASSERT_NE(body, nullptr);
    auto mine = confirmations(1), other = confirmations(2), host = confirmations(0);
    on(1, [&] {
        body->setHealth(40);
        body->SetPosition({5, 1, 6});
        manager(1).savePlayerData();
        return 0;
    });
    net.steps(4);
    auto stored = filed("player1");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->health, 40);
    EXPECT_EQ(stored->position, glm::vec3(5, 1, 6));
    EXPECT_EQ(*mine, 1);
    EXPECT_EQ(*other, 0);
    EXPECT_EQ(*host, 1);  // the host's own event follows its write

    // A write that fails (a file where the folder belongs) confirms nothing.
    on(0, [&] {
        auto folder = net.device(0).data().root() / SerializationManager::kWorldFolder;
        std::filesystem::remove_all(folder);
        std::ofstream(folder) << "not a folder";
        return 0;
    });
    on(1, [&] {
        body->setHealth(70);
        manager(1).savePlayerData();
        return 0;
    });
    net.steps(4);
    EXPECT_EQ(*mine, 1);
    EXPECT_EQ(*host, 1);
}

TEST_F(SaveLoadManagerTest, ForgedProfilesRequestsAndConfirmationsAreDropped) {
    ASSERT_TRUE(allInRoom());
    auto confirmed1 = confirmations(1);
    auto storedByHost = confirmations(0);
    auto before = *entry("player1");
    // What player 1 has in hand differs from its stored entry: no answer may replace it.
    current(1)->health = 77;
    // Player 2 saves a profile in player 1's name.
    auto forged = std::make_shared<PlayerProfile>(before);
    forged->health = 1;
    rpc(2, "saveDataForPlayer", plat::net::RpcTarget::Host, {forged->ToObjectArray()});
    rpc(2, "receiveDataFromPlayer", plat::net::RpcTarget::Host, {forged->ToObjectArray()});
    // ... answers player 1's request and confirms its save as if it were the host.
    rpc(2, "receivePlayerData", plat::net::RpcTarget::All, {forged->ToObjectArray()});
    rpc(2, "receiveSaveConfirmation", plat::net::RpcTarget::All, {plat::Value("player1")});
    // ... and asks for player 1's profile, or for everyone's.
    rpc(2, "sendPlayerData", plat::net::RpcTarget::Host, {plat::Value("player1")});
    rpc(2, "sendPlayerData", plat::net::RpcTarget::All, {});
    net.steps(4);
    EXPECT_EQ(entry("player1")->health, 100);
    EXPECT_EQ(current(1)->health, 77);
    EXPECT_EQ(*confirmed1, 0);
    // Player 2's own answer to its forged autosave request ran on its own device only: the
    // host stored that one profile, and the file holds player 1 as the host does.
    EXPECT_EQ(*storedByHost, 1);
    ASSERT_NE(filed("player1"), nullptr);
    EXPECT_EQ(filed("player1")->health, 100);

    // A malformed profile in its own sender's name is dropped too: not stored, not written,
    // not confirmed.
    auto confirmed2 = confirmations(2);
    const plat::Value wood = save_test::itemRecord("wood", 7);
    const plat::Value fiveEntries(plat::ValueArray{plat::Value("wood"), plat::Value(8),
                                                   plat::Value(), plat::Value(), plat::Value(1)});
    const plat::Value textState(plat::ValueArray{plat::Value("rifle"), plat::Value(9),
                                                 plat::Value("thirty"), plat::Value()});
    struct Case {
        const char* why;
        void (*spoil)(PlayerProfile&, const plat::Value& bad);
        plat::Value bad;
    };
    const Case cases[] = {
        {"a position that is not finite",
         [](PlayerProfile& p, const plat::Value&) {
             p.position = {NAN, 0, 0};
         },
         plat::Value()},
        {"an inventory record of five entries",
         [](PlayerProfile& p, const plat::Value& bad) {
             p.inventory = save_test::values({save_test::itemRecord("wood", 6), bad});
         },
         fiveEntries},
        {"worn clothing whose state is a text",
         [](PlayerProfile& p, const plat::Value& bad) {
             p.clothing = save_test::values({plat::Value(), bad});
         },
         textState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PlayerProfile own = *current(2);
        own.health = 3;
        own.inventory = save_test::values({wood});
        c.spoil(own, c.bad);
        rpc(2, "saveDataForPlayer", plat::net::RpcTarget::Host, {own.ToObjectArray()});
        rpc(2, "receiveDataFromPlayer", plat::net::RpcTarget::Host, {own.ToObjectArray()});
        net.steps(4);
        EXPECT_EQ(entry("player2")->position, kSpawn);
        EXPECT_EQ(entry("player2")->health, 100);
        EXPECT_EQ(filed("player2")->health, 100);
        EXPECT_EQ(*confirmed2, 0);
    }
    // The same profile with its items whole is taken, empty places and all, and a verified
    // sender whose entry has gone gets one again.
    on(0, [] {
        auto& all = SaveData::current->AllPlayerData;
        for (int i = all.Count() - 1; i >= 0; --i)
            if (all[i]->playerId == "player2") all.RemoveAt(i);
        return 0;
    });
    ASSERT_EQ(entry("player2"), nullptr);
    PlayerProfile own = *current(2);
    own.health = 3;
    own.inventory = save_test::values({wood, plat::Value()});
    own.clothing = save_test::values({plat::Value(), save_test::itemRecord("backpack", 5)});
    rpc(2, "saveDataForPlayer", plat::net::RpcTarget::Host, {own.ToObjectArray()});
    net.steps(4);
    ASSERT_NE(filed("player2"), nullptr);
    EXPECT_EQ(filed("player2")->health, 3);
    EXPECT_EQ(*confirmed2, 1);
}

TEST_F(SaveLoadManagerTest, ASaveBeforeTheSpawnKeepsTheStoredProfile) {
    ASSERT_TRUE(allInRoom());
    // What a component would copy into the profile: nothing in hand before the spawn.
    auto wipes = std::make_shared<int>(0);
    for (size_t i : {0u, 1u}) {
        manager(i).onDataSave.subscribe([wipes, this, i] {
            ++*wipes;
            current(i)->inventory = nullptr;
        });
    }
    auto records = std::make_shared<plat::ValueArray>(1);
    on(0, [&] {
        entry("player1")->inventory = records;
        return 0;
    });
    // The client has its profile as the host held it when it asked: no inventory.
    on(1, [&] {
        manager(1).savePlayerData();
        return 0;
    });
    on(0, [&] {
        manager(0).savePlayerData();
        manager(0).requestDataFromPlayers();
        return 0;
    });
    net.steps(4);
    EXPECT_EQ(*wipes, 0);
    ASSERT_NE(filed("player0"), nullptr);
    // After the spawn the save copies the components' state.
    spawn(1);
    on(1, [&] {
        manager(1).savePlayerData();
        return 0;
    });
    net.steps(4);
    EXPECT_EQ(*wipes, 1);
}

TEST_F(SaveLoadManagerTest, TheSpawnPushesTheStoredProfileIntoTheBody) {
    ASSERT_TRUE(allInRoom());
    on(1, [&] {
        PlayerProfile& p = *PlayerProfile::current;
        p.position = {3, 2, 4};
        p.rotation = {0, 90, 0};
        p.pose = 1;
        p.health = 55;
        p.hunger = 40;
        p.thirst = 30;
        p.infection = 20;
        p.effects = nullptr;
        p.hotbar = nullptr;
        return 0;
    });
    PlayerController* body = spawn(1);
    ASSERT_NE(body, nullptr);
    const glm::vec3 at = body->transform().position();
    EXPECT_FLOAT_EQ(at.x, 3);
    EXPECT_NEAR(at.y, 2, 0.1f);  // the body has begun to fall
    EXPECT_FLOAT_EQ(at.z, 4);
    EXPECT_NEAR(body->transform().eulerAngles().y, 90.0f, 0.01f);
    EXPECT_EQ(body->getComponentInChildren<PoseManager>()->currentPose, PlayerPose::crouch);
    EXPECT_EQ(body->health, 55);
    EXPECT_FLOAT_EQ(body->hunger, 40);
    EXPECT_FLOAT_EQ(body->thirst, 30);
    EXPECT_FLOAT_EQ(body->infection, 20);
    EXPECT_TRUE(body->alive);
    // Missing arrays are stored as their one-element defaults.
    ASSERT_NE(current(1)->effects, nullptr);
    EXPECT_EQ(*current(1)->effects, plat::IntArray{0});
    EXPECT_EQ(*current(1)->hotbar, plat::IntArray{-1});
    EXPECT_TRUE(manager(1).profilePushed());
    // Every other client has its copy; a second spawn reuses the body.
    EXPECT_NE(net.client(0).findView(body->pv->viewId()), nullptr);
    EXPECT_NE(net.client(2).findView(body->pv->viewId()), nullptr);
    EXPECT_EQ(spawn(1), body);
    // The stance and the vitals go back into the profile on the next save.
    on(1, [&] {
        body->getComponentInChildren<PoseManager>()->SetPose(PlayerPose::stand);
        body->SetHunger(12);
        manager(1).savePlayerData();
        return 0;
    });
    EXPECT_EQ(current(1)->pose, 0);
    EXPECT_EQ(current(1)->hunger, 12);
}

TEST_F(SaveLoadManagerTest, TheSpawnRestoresTheSavedEffectsAndASaveStoresThemBack) {
    ASSERT_TRUE(allInRoom());
    on(1, [&] {
        PlayerProfile::current->effects = std::make_shared<plat::IntArray>(plat::IntArray{5, 3});
        return 0;
    });
    PlayerController* body = spawn(1);
    ASSERT_NE(body, nullptr);
    auto* effects = body->getComponent<EffectManager>();
    ASSERT_NE(effects, nullptr);
    EXPECT_TRUE(effects->hasVirus);
    EXPECT_TRUE(effects->hasNausea);
    EXPECT_FALSE(effects->hasFever);
    on(1, [&] {
        effects->SetEffect(EffectType::nausea, false);
        effects->SetEffect(EffectType::fever, true);
        manager(1).savePlayerData();
        return 0;
    });
    EXPECT_EQ(*current(1)->effects, (plat::IntArray{4, 5}));
    net.steps(5);
    auto stored = entry("player1");
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->effects, nullptr);
    EXPECT_EQ(*stored->effects, (plat::IntArray{4, 5}));
}

// The worn clothing comes back before the inventory, so all twelve items keep their room; the
// hotbar comes back last, so its index finds the twelfth. The vest on the chest leaves the
// arms and the held-item hand in place.
TEST_F(SaveLoadManagerTest, TheSpawnRestoresClothingThenInventoryThenHotbar) {
    ASSERT_TRUE(allInRoom());
    on(1, [&] {
        PlayerProfile& p = *PlayerProfile::current;
        // The vest first: worn alone it leaves ten slots, which would drop two items of an
        // inventory already restored.
        p.clothing = save_test::values({plat::Value(), save_test::itemRecord("police_vest", 2),
                                        save_test::itemRecord("backpack", 1)});
        plat::ValueArray carried;
        for (int i = 0; i < 12; ++i)
            carried.push_back(save_test::itemRecord(i == 11 ? "canned_beans" : "wood", 10 + i));
        p.inventory = save_test::values(carried);
        p.hotbar = save_test::ints({11, -1});
        return 0;
    });
    PlayerController* body = spawn(1);
    ASSERT_NE(body, nullptr);
    on(1, [&] {
        InventoryManager* inventory = InventoryManager::instance->get();
        EXPECT_EQ(inventory->inventoryItems.size(), 12u);
        HotbarScript* first = HotbarManager::instance->get()->hotbars[0].get();
        ASSERT_NE(first->item, nullptr);
        EXPECT_EQ(first->item->item->id, "canned_beans");
        auto* worn = body->getComponent<ClothingManager>();
        ASSERT_EQ(worn->wornItems.size(), 6u);
        EXPECT_NE(worn->wornItems[4], nullptr);
        EXPECT_NE(worn->wornItems[3], nullptr);
        EXPECT_NE(body->gameObject().findChild("Model/Armature/Hips/Spine/Chest/ArmR/ItemParent"),
                  nullptr);
        // What was restored is what the next save writes.
        manager(1).savePlayerData();
        EXPECT_EQ(current(1)->inventory->size(), 12u);
        EXPECT_EQ(*current(1)->hotbar, (plat::IntArray{11, -1}));
        EXPECT_EQ(current(1)->clothing->size(), 6u);
        EXPECT_FALSE((*current(1)->clothing)[4].isNull());
    });
}

// A client's death saves at once: the host's file holds it at a spawn point with full vitals.
TEST_F(SaveLoadManagerTest, ADeathSavesThePlayerAtASpawnPointWithFullVitals) {
    ASSERT_TRUE(allInRoom());
    PlayerController* body = spawn(1);
    ASSERT_NE(body, nullptr);
    on(1, [&] {
        body->SetPosition({7, 1, 9});
        body->SetHunger(20);
        manager(1).savePlayerData();
        return 0;
    });
    net.steps(4);
    ASSERT_EQ(filed("player1")->hunger, 20);
    on(1, [&] {
        body->setHealth(0);
        return 0;
    });
    net.steps(4);
    auto stored = filed("player1");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->position, kSpawn);
    EXPECT_EQ(stored->health, 100);
    EXPECT_EQ(stored->hunger, 100);
    // Online there is no revive: no snapshot, nothing pending.
    on(1, [] {
        GameplayAdsManager* ads = GameplayAdsManager::instance->get();
        EXPECT_FALSE(ads->revivePending());
        EXPECT_EQ(ads->savedProfile, nullptr);
    });
}

// The player manager: each client's own copy knows its body; a death hides the body on its
// owner at once and on the others by the death call; the respawn shows the same body again.
TEST_F(SaveLoadManagerTest, ADeathHidesTheBodyAndTheRespawnShowsTheSameOne) {
    ASSERT_TRUE(allInRoom());
    net.steps(5);  // every client holds the copies of the others' managers
    for (size_t i : {0u, 1u, 2u}) {
        PlayerManager* mine = on(i, [] { return PlayerManager::myInstance->get(); });
        ASSERT_NE(mine, nullptr);
        EXPECT_TRUE(mine->getComponent<plat::net::NetworkView>()->isMine());
        EXPECT_EQ(mine->localPlayer.get(), nullptr);
    }
    // Without a body the death handler only says so.
    on(1, [] {
        PlayerManager::myInstance->get()->killPlayer();
        return 0;
    });
    EXPECT_TRUE(net.device(1).log().contains("no local player"));

    PlayerController* body = spawn(1);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(on(1, [] { return PlayerManager::myInstance->get()->localPlayer.get(); }), body);
    auto* copy = net.client(0).findView(body->pv->viewId());
    ASSERT_NE(copy, nullptr);
    on(1, [&] {
        body->setHealth(0);
        return 0;
    });
    EXPECT_FALSE(body->gameObject().activeSelf());
    net.steps(3);
    EXPECT_FALSE(copy->gameObject().activeSelf());

    EXPECT_EQ(spawn(1), body);
    EXPECT_TRUE(body->gameObject().activeSelf());
    EXPECT_TRUE(body->alive);
    EXPECT_TRUE(copy->gameObject().activeSelf());
    EXPECT_EQ(net.client(0).findView(body->pv->viewId()), copy);  // no second body
    EXPECT_EQ(on(1, [] { return PlayerManager::myInstance->get()->deathLine(); }),
              "player1 已经死了!");
}

// A client whose profile has not come sends nothing, neither its own save nor an autosave
// answer, so the host's stored entry (here with an inventory) is not overwritten by a blank
// profile; once it came, a save before the spawn sends it back as received.
TEST_F(SaveLoadManagerTest, AClientSendsNothingBeforeItsProfileCame) {
    on(0, [] {
        auto stored = std::make_shared<PlayerProfile>();
        stored->playerId = "player2";
        stored->health = 64;
        stored->spawned = true;
        stored->inventory = save_test::values({save_test::itemRecord("wood", 3)});
        SaveData::current->AllPlayerData.Add(stored);
        return 0;
    });
    // What player 2's last visit left in its current profile.
    on(2, [] {
        auto stale = PlayerProfile::createCurrent();
        stale->playerId = "player2";
        stale->health = 5;
        PlayerProfile::current = stale;
        return 0;
    });
    // Player 2's profile request is lost on the way.
    ASSERT_TRUE(net.connectAll());
    bool lose = true;
    net.link(2)->setLoss([&](const plat::net::UpMessage& m) {
        auto* call = std::get_if<plat::net::up::Rpc>(&m);
        return lose && call && call->method == "sendPlayerData";
    });
    plat::net::RoomOptions options;
    options.maxPlayers = 4;
    ASSERT_TRUE(net.hostAndJoin("room", "SaveMap", options));
    net.steps(5);
    ASSERT_NE(on(2, [] { return SaveLoadManager::instance->get(); }), nullptr);
    ASSERT_FALSE(manager(2).profileReceived());
    ASSERT_NE(entry("player2"), nullptr);
    auto storedByHost = confirmations(0);
    on(2, [&] {
        manager(2).savePlayerData();
        return 0;
    });
    on(0, [&] {
        manager(0).requestDataFromPlayers();
        return 0;
    });
    net.steps(5);
    EXPECT_EQ(*storedByHost, 2);  // the answers of the host and player 1 only
    EXPECT_EQ(entry("player2")->health, 64);
    EXPECT_FALSE(on(2, [] { return SaveLoadManager::instance->get()->saveUI->saving(); }));

    // The player manager's spawn operation asks again; this time the answer comes.
    lose = false;
    on(2, [&] {
        net.client(2).instantiate("PlayerManager", glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        PlayerManager::myInstance->get()->spawnPlayer();
        return 0;
    });
    ASSERT_TRUE(net.stepUntil([&] { return manager(2).profileReceived(); }));
    EXPECT_EQ(current(2)->health, 64);
    on(2, [&] {
        manager(2).savePlayerData();
        return 0;
    });
    net.steps(5);
    ASSERT_NE(filed("player2"), nullptr);
    EXPECT_EQ(filed("player2")->health, 64);
    ASSERT_NE(filed("player2")->inventory, nullptr);
    EXPECT_EQ(filed("player2")->inventory->size(), 1u);
}

// A world without its server data cannot be restored: the host leaves.
TEST_F(SaveLoadManagerTest, AHostWhoseWorldHasNoServerDataLeaves) {
    test::NetDevices one{1};
    one.useAuthoredData(buildGameRegistry());
    one.registerScene("SaveMap", buildMap);
    {
        plat::DeviceScope scope(one.device(0));
        auto world = std::make_shared<SaveData>();
        world->fileName = "w1";
        world->serverData = nullptr;
        SaveData::current = world;
    }
    ASSERT_TRUE(one.connectAll());
    one.client(0).createRoom("room", {});
    ASSERT_TRUE(one.stepUntil([&] { return one.client(0).inRoom(); }));
    one.loadScene(0, "SaveMap");
    one.steps(3);
    EXPECT_FALSE(one.client(0).isConnected());
    EXPECT_TRUE(one.device(0).log().contains("Couldn't load the server data"));
}

// A stored place under the terrain comes up half a unit above it; a place above the terrain,
// or with no terrain below, is used as it is.
TEST_F(SaveLoadManagerTest, AStoredPlaceUnderTheTerrainIsRaisedOntoIt) {
    ASSERT_TRUE(allInRoom());
    struct Case {
        glm::vec3 stored, spawned;
    };
    const Case cases[] = {
        {{100, 10, 100}, {100, 35.5f, 100}},  // inside the mesa
        {{100, 40, 100}, {100, 40, 100}},     // above it
        {{0, -3, 0}, {0, 0.5f, 0}},           // under the ground
        {{0, 0.1f, 0}, {0, 0.1f, 0}},         // just above it
        {{900, -3, 900}, {900, -3, 900}},     // beyond the map's edge
    };
    for (const Case& c : cases) {
        const glm::vec3 at = on(1, [&] { return SaveLoadManager::groundPoint(c.stored); });
        EXPECT_NEAR(at.x, c.spawned.x, 1e-4f);
        EXPECT_NEAR(at.y, c.spawned.y, 1e-4f) << c.stored.y;
        EXPECT_NEAR(at.z, c.spawned.z, 1e-4f);
    }
    // The spawn itself goes through it.
    on(1, [] {
        PlayerProfile::current->position = {100, 10, 100};
        return 0;
    });
    PlayerController* body = spawn(1);
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->transform().position().y, 35.5f, 0.2f);
}

// The spawn button: disabled "Receiving data..." until this player's profile is in hand (a
// malformed one or another player's leaves it so), enabled "开始" then; a spawn that makes no
// body keeps it disabled "Spawning player...".
TEST_F(SaveLoadManagerTest, TheSpawnButtonWaitsForTheProfile) {
    // Player 2 asks in a name that is not its own, so the host never answers it.
    on(2, [&] {
        net.device(2).prefs().setString(PrefKeys::usernameKey, "someoneElse");
        return 0;
    });
    plat::net::RoomOptions options;
    options.maxPlayers = 4;
    ASSERT_TRUE(net.hostAndJoin("room", "SaveMap", options));
    net.steps(10);
    auto button = [&] {
        return on(2, [] {
            SaveLoadManager& m = *SaveLoadManager::instance->get();
            return m.spawnText->text + "|" + std::to_string(m.spawnButton->interactable);
        });
    };
    EXPECT_EQ(button(), "Receiving data...|0");
    PlayerProfile answer;
    answer.playerId = "someoneElse";
    answer.health = 64;
    plat::Value shortForm = answer.ToObjectArray();
    shortForm.asArray()->pop_back();
    PlayerProfile other = answer;
    other.playerId = "player1";
    for (const plat::Value& wrong : {shortForm, other.ToObjectArray()}) {
        rpc(0, "receivePlayerData", plat::net::RpcTarget::All, {wrong});
        net.steps(3);
        EXPECT_EQ(button(), "Receiving data...|0");
        EXPECT_EQ(current(2)->health, 100);
    }
    rpc(0, "receivePlayerData", plat::net::RpcTarget::All, {answer.ToObjectArray()});
    net.steps(3);
    EXPECT_EQ(button(), "开始|1");
    EXPECT_EQ(current(2)->health, 64);

    on(2, [&] {
        manager(2).pref_playerGO = plat::PrefabRef("NoSuchBody");
        return 0;
    });
    EXPECT_EQ(spawn(2), nullptr);
    EXPECT_EQ(button(), "Spawning player...|0");
}

// The start kit belongs to single-player worlds: an online world that carries the flag gives
// nothing and keeps it.
TEST_F(SaveLoadManagerTest, AnOnlineWorldGivesNoStartKit) {
    on(0, [] {
        SaveData::current->serverData->startKit = true;
        return 0;
    });
    ASSERT_TRUE(allInRoom());
    on(0, [] {
        GameplayAdsManager::instance->get()->starterKit.push_back(
            std::const_pointer_cast<Item>(itemsDatabase::getItemById("wood")));
        return 0;
    });
    ASSERT_NE(spawn(0), nullptr);
    on(0, [] {
        EXPECT_TRUE(InventoryManager::instance->get()->inventoryItems.empty());
        EXPECT_TRUE(SaveData::current->serverData->startKit);
    });
}

TEST_F(SaveLoadManagerTest, TheHostsOwnSaveWritesTheItemInstanceCounter) {
    ASSERT_TRUE(allInRoom());
    spawn(0);
    on(0, [&] {
        InstanceIdsManager::getId();
        manager(0).savePlayerData();
        return 0;
    });
    auto world = on(0, [] { return SerializationManager::Load("w1"); });
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->serverData->itemInstanceId, 42);
    // The clock, restored from the world at 21.5 and run on since.
    const float clock = on(0, [] { return EnvironmentManager::instance.get()->currentTime; });
    EXPECT_GT(clock, 21.5f);
    EXPECT_FLOAT_EQ(world->serverData->time, clock);
}

TEST_F(SaveLoadManagerTest, TheHostRestoresTheWorldsTimeAndEveryClientFollows) {
    ASSERT_TRUE(allInRoom());
    // The clients ask for it, as they do at their start with their player numbers.
    for (size_t i = 1; i < 3; ++i) {
        on(i, [&] {
            ServerManager::playerId = net.client(i).localActor();
            EnvironmentManager::instance.get()->RequestTimeFromHost();
            return 0;
        });
    }
    net.steps(3);
    for (size_t i = 0; i < 3; ++i) {
        const float clock = on(i, [] { return EnvironmentManager::instance.get()->currentTime; });
        EXPECT_NEAR(clock, 21.5f, 0.05f) << i;
    }
    // Restored again while the clients are in: the host sends it to them.
    on(0, [&] {
        manager(0).loadServerTime(4.0f);
        return 0;
    });
    net.steps(3);
    for (size_t i = 0; i < 3; ++i) {
        const float clock = on(i, [] { return EnvironmentManager::instance.get()->currentTime; });
        EXPECT_NEAR(clock, 4.0f, 0.05f) << i;
    }
}

TEST_F(SaveLoadManagerTest, ABlankOrTakenUserNameSendsThePlayerBack) {
    struct Case {
        std::string nickname;
        std::string message;
    };
    for (const Case& c : {Case{"player0", "There's a player with the same username on the server"},
                          Case{"  ", "Your username can't be empty or blank"}}) {
        test::NetDevices two{2};
        two.useAuthoredData(buildGameRegistry());
        two.registerScene("SaveMap", buildMap);
        two.client(1).setNickname(c.nickname);
        ASSERT_TRUE(two.hostAndJoin("room", "SaveMap"));
        two.steps(3);
        EXPECT_FALSE(two.client(1).isConnected()) << c.nickname;
        plat::DeviceScope scope(two.device(1));
        EXPECT_EQ(PendingMenuMessage::TakePendingMessage(), c.message);
    }
}

TEST_F(SaveLoadManagerTest, AJoiningClientStartsWithAFreshWorldRecord) {
    auto selected = on(1, [] {
        auto world = std::make_shared<SaveData>();
        world->serverData->creativeMode = true;
        SaveData::current = world;
        return world;
    });
    ASSERT_TRUE(allInRoom());
    auto now = on(1, [] { return SaveData::current.get(); });
    EXPECT_NE(now, selected);
    EXPECT_FALSE(now->serverData->creativeMode);
}

// ---- the autosave and the save indicator ----

// Eleven minutes in the map: the host asks twice, at five and ten minutes, and every player
// answers each time; the clients' autosavers are gone and never ask.
TEST_F(SaveLoadManagerTest, TheHostAutosavesEveryFiveMinutesAndClientsNever) {
    ASSERT_TRUE(allInRoom());
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(on(i, [] { return SaveLoadManager::instance->get()->getComponent<Autosaver>(); }),
                  nullptr);
    }
    auto stored = confirmations(0);
    const int perMinute = 60 * 60;
    net.steps(5 * perMinute - 10);
    EXPECT_EQ(*stored, 0);
    net.steps(20);
    EXPECT_EQ(*stored, 3);  // one answer of each player, each stored and written
    net.steps(6 * perMinute - 10);
    EXPECT_EQ(*stored, 6);
}

// A client's own save shows "Saving..." on both buttons until the host confirms; an autosave
// answer never does. Without a confirmation the buttons come back after 15 seconds with a
// notice, and a confirmation that comes later still counts.
TEST_F(SaveLoadManagerTest, TheSaveIndicatorWaitsForTheConfirmationOrTheTimeOut) {
    ASSERT_TRUE(allInRoom());
    auto labels = [&](size_t i) {
        return on(i, [] {
            SaveUI& ui = *SaveLoadManager::instance->get()->saveUI;
            return ui.saveButtonText->text + "|" + ui.leaveButtonText->text + "|" +
                   std::to_string(ui.saveButton->interactable) +
                   std::to_string(ui.leaveButton->interactable);
        });
    };
    on(1, [&] {
        manager(1).savePlayerData();
        return 0;
    });
    EXPECT_EQ(labels(1), "Saving...|Saving...|00");
    net.steps(4);
    EXPECT_EQ(labels(1), "Save|Leave server|11");
    on(0, [&] {
        manager(0).requestDataFromPlayers();
        return 0;
    });
    for (int i = 0; i < 4; ++i) {
        net.step();
        EXPECT_EQ(labels(1), "Save|Leave server|11");
    }

    // The host's writes fail from now on: no confirmation comes.
    on(0, [&] {
        auto folder = net.device(0).data().root() / SerializationManager::kWorldFolder;
        std::filesystem::remove_all(folder);
        std::ofstream(folder) << "not a folder";
        return 0;
    });
    auto confirmed = confirmations(1);
    on(1, [&] {
        manager(1).savePlayerData();
        return 0;
    });
    net.steps(60 * 14);
    EXPECT_EQ(labels(1), "Saving...|Saving...|00");
    net.steps(60 * 1 + 5);
    EXPECT_EQ(labels(1), "Save|Leave server|11");
    EXPECT_EQ(on(1, [] { return PlayerNotifications::instance->get()->notificationText->text; }),
              "Saving failed!");
    rpc(0, "receiveSaveConfirmation", plat::net::RpcTarget::All, {plat::Value("player1")});
    net.steps(3);
    EXPECT_EQ(*confirmed, 1);
}

}  // namespace
