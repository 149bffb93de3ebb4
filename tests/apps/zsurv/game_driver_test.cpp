#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "apps/zsurv/game_driver.h"
#include "apps/zsurv/single_player.h"
#include "game/common/LayerMasks.h"
#include "game/common/SpawnPoints.h"
#include "game/items/DestructibleProp.h"
#include "game/items/InventoryManager.h"
#include "game/player/FirstPersonController.h"
#include "game/registry.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveData.h"
#include "game/save/SerializationManager.h"
#include "game/ui/MinimapScript.h"
#include "game/ui/PlayerCanvas.h"
#include "game/world/ParticleManager.h"
#include "game/zombies/ZombieRagdoll.h"
#include "platform/ads/ads.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "platform/media/text_mesh_3d.h"
#include "platform/navigation/map_navigation.h"
#include "platform/net/client.h"
#include "platform/net/local_service.h"
#include "platform/storage/preferences.h"
#include "tests/support/harness.h"

namespace {

TEST(GameRegistry, BuildsWithEveryPlatformType) {
    auto registry = buildGameRegistry();
    for (const char* name :
         {"Button", "InputField", "Text", "Animator", "AudioSource", "NetworkView", "BoxCollider",
          "CharacterController", "RigidBody", "TerrainCollider", "NavMeshAgent", "LayerMasks",
          "SpawnPoints", "PlayerInstancesManager", "RewardedAd", "InterstitialAd", "BannerAd"}) {
        EXPECT_NE(registry->component(name), nullptr) << name;
    }
    EXPECT_TRUE(registry->component("CharacterController")->is("Collider"));
}

struct DemoScene : ::testing::Test {
    test::DeviceFixture fx;
    zsurv::GameDriver driver{fx.device(), 1.0f / 60.0f};
    void SetUp() override {
        plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
        ASSERT_TRUE(fx.engine().loadScene("Demo"));
    }
    zsurv::ScriptResult play(const std::string& text) {
        return zsurv::runScript(zsurv::parseScript(text), driver, nullptr);
    }
};

TEST_F(DemoScene, TheDemoScriptPasses) {
    auto r = play(R"(type Canvas/NameField "Ann"
expect text Canvas/Greeting "Ann"
click Canvas/GreetButton
expect text Canvas/Status "Button clicked")");
    EXPECT_TRUE(r.ok) << r.reason;
}

TEST_F(DemoScene, FailuresNameWhatWasWrong) {
    EXPECT_EQ(play("click Canvas/Nothing").reason, "line 1: no active object at Canvas/Nothing");
    EXPECT_EQ(play("expect text Canvas/Status \"done\"").reason,
              "line 1: expected text \"done\" at Canvas/Status, found \"waiting\"");
    fx.engine().find("Canvas/GreetButton")->setActive(false);
    EXPECT_EQ(play("click Canvas/GreetButton").reason,
              "line 1: no active object at Canvas/GreetButton");
}

// A label in the world reads as text, and waiting for an object to go ends once it is
// destroyed.
TEST_F(DemoScene, WorldLabelsReadAsTextAndGoneObjectsAreNoticed) {
    plat::GameObject* body = fx.engine().createObject("Body");
    fx.engine().createObject("NameLabel", body)->addComponent<plat::media::TextMesh3D>()->text =
        "Ann";
    auto r = play(R"(expect text Body/NameLabel "Ann"
expect gone Body/NameLabel within 0.1)");
    EXPECT_EQ(r.reason, "line 2: Body/NameLabel is still there");
    fx.engine().destroy(body);
    r = play("expect gone Body/NameLabel within 1");
    EXPECT_TRUE(r.ok) << r.reason;
}

// The map loads cleanly, its masks and spawn markers are set and a spawn marker stands on
// dry land above the sea.
TEST(BigMap, LoadsWithItsPiecesInPlace) {
    test::DeviceFixture fx;
    plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
    ASSERT_EQ(zsurv::openSinglePlayerWorld(fx.device(), "Map"), "");
    fx.device().step(1.0f / 60.0f);
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Error), 0u);
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning), 0u);
    const auto& layers = fx.device().subsystem<plat::AssetCatalogue>().layers();
    EXPECT_EQ(LayerMasks::terrainOnly.get(), layers.mask({"Ground"}));
    EXPECT_EQ(LayerMasks::playersOnly.get(), layers.mask({"Player"}));
    ASSERT_EQ(SpawnPoints::spawnPoints.get().size(), 3u);
    for (const glm::vec3& p : SpawnPoints::spawnPoints.get())
        EXPECT_GT(p.y, 5.0f);
    for (const char* path :
         {"Terrain", "HUD", "Controls/Joystick", "Controls/Jump", "Controls/Pose",
          "PlayerInstancesManager", "InstanceIdsManager", "Props/Rock"}) {
        EXPECT_NE(fx.engine().find(path), nullptr) << path;
    }
    // Every effect pool is filled from its templates, the ragdoll pools with ragdolls.
    ParticleManager* particles = ParticleManager::instance.get().get();
    ASSERT_NE(particles, nullptr);
    for (ParticleManager::pool* p : particles->allPools) {
        ASSERT_TRUE(p->particlePool.has_value());
        EXPECT_EQ(static_cast<int>(p->particlePool->size()), p->particle_Count);
    }
    for (ParticleManager::pool* p : {&particles->zombieRagdollPool, &particles->humanRagdollPool,
                                     &particles->tallZombieRagdollPool}) {
        for (auto& ragdoll : *p->particlePool)
            EXPECT_NE(ragdoll->getComponent<ZombieRagdoll>(), nullptr);
    }
}

// The map's navigation mesh: built on the first load, read from the cache on the next, and
// built again once the map is changed (a copy of the assets with a static slab on the first
// spawn marker, which the mesh then runs over). Spawn markers stand over the mesh.
TEST(BigMap, NavigationMeshIsBuiltOnceCachedAndRebuiltWhenTheMapChanges) {
    test::TempDir cache;
    auto load = [&](const std::filesystem::path& root) {
        auto fx = std::make_unique<test::DeviceFixture>(1, cache.path());
        plat::useAuthoredData(fx->device(), buildGameRegistry(), root);
        EXPECT_TRUE(fx->engine().loadScene("BigMap1"));
        EXPECT_EQ(fx->device().log().count(plat::LogKind::Warning), 0u);
        return fx;
    };
    auto report = [](test::DeviceFixture& fx) {
        return fx.engine().findObjectOfType<plat::nav::MapNavigation>()->report();
    };
    auto meshAt = [](test::DeviceFixture& fx, glm::vec3 p) {
        return fx.device().subsystem<plat::nav::NavWorld>().samplePosition(p, 2.0f, 1);
    };

    auto first = load(plat::defaultAssetsRoot());
    plat::nav::NavLoadReport built = report(*first);
    ASSERT_TRUE(built.ok) << built.error;
    EXPECT_EQ(built.source, plat::nav::NavSource::built);
    const std::vector<glm::vec3> spawns = SpawnPoints::spawnPoints.get();
    for (const glm::vec3& p : spawns)
        EXPECT_TRUE(meshAt(*first, p).hit) << p.x << " " << p.z;
    EXPECT_LT(meshAt(*first, spawns[0]).position.y, spawns[0].y);
    first.reset();

    auto second = load(plat::defaultAssetsRoot());
    EXPECT_EQ(report(*second).source, plat::nav::NavSource::cache);
    EXPECT_EQ(report(*second).polygons, built.polygons);
    second.reset();

    test::TempDir changed;
    for (const auto& entry : std::filesystem::directory_iterator(plat::defaultAssetsRoot())) {
        if (entry.path().filename() == "scenes") continue;
        std::filesystem::create_directory_symlink(entry.path(),
                                                  changed.path() / entry.path().filename());
    }
    std::filesystem::create_directory(changed.path() / "scenes");
    nlohmann::json map;
    std::ifstream(plat::defaultAssetsRoot() / "scenes" / "BigMap1.json") >> map;
    map["objects"].push_back(
        {{"name", "Block"},
         {"static", true},
         {"transform", {{"position", {spawns[0].x, spawns[0].y, spawns[0].z}}}},
         {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {6, 1, 6}}}}}}}});
    std::ofstream(changed.path() / "scenes" / "BigMap1.json") << map.dump(1);
    auto third = load(changed.path());
    EXPECT_EQ(report(*third).source, plat::nav::NavSource::built);
    EXPECT_NEAR(meshAt(*third, spawns[0]).position.y, spawns[0].y + 0.5f, 0.1f);  // its top
}

// The map in a fresh single-player world, as the menu opens it; the player spawns through
// the start screen's button.
struct MapDriver : ::testing::Test {
    test::DeviceFixture fx;
    zsurv::GameDriver driver{fx.device(), 1.0f / 60.0f};
    std::vector<std::string> reports;
    void SetUp() override {
        plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
        ASSERT_EQ(zsurv::openSinglePlayerWorld(fx.device(), "Map", "Survivor", worldOptions()), "");
        driver.report = [this](const std::string& l) { reports.push_back(l); };
    }
    virtual zsurv::NewWorldOptions worldOptions() const { return {}; }
    // The spawn button once the map has started, with the profile placed at `at` as a
    // returning player's would be.
    void spawnAt(glm::vec3 at) {
        driver.stepFrame();
        PlayerProfile::current->position = at;
        ASSERT_EQ(driver.click("HUD/StartScreen/SpawnButton"), "");
        ASSERT_NE(fx.engine().find("Player"), nullptr);
    }
    bool reported(const std::string& part) const {
        for (const auto& l : reports)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(MapDriver, SpawnsOfflineThenReadsWritesCallsAndWatches) {
    spawnAt({0.0f, 28.8f, 372.0f});
    EXPECT_TRUE(fx.device().subsystem<plat::net::Client>().offlineMode());
    EXPECT_EQ(MinimapScript::localPlayer.get().get(), fx.engine().find("Player"));
    ASSERT_EQ(driver.watch("Player"), "");
    EXPECT_EQ(driver.set("Player", "health", zsurv::ScriptValue::of(55.0)), "");
    EXPECT_EQ(driver.valueOf("Player", "health").value.number, 55.0);
    EXPECT_EQ(driver.valueOf("Player", "z").value.number, 372.0);
    EXPECT_EQ(driver.valueOf("Player", "walking").value.text, "standing");
    EXPECT_EQ(driver.valueOf("Player", "pose").value.text, "stand");
    EXPECT_EQ(driver.valueOf("Player", "oxygen").value.number, 100.0);
    EXPECT_EQ(driver.valueOf("Player", "perspective").value.text, "first");
    EXPECT_EQ(driver.valueOf("Player", "held").value.text, "nothing");
    EXPECT_EQ(driver.valueOf("Player", "space").value.number, 10.0);
    EXPECT_EQ(driver.valueOf("Player", "items").value.number, 0.0);
    EXPECT_EQ(driver.set("Player", "pitch", zsurv::ScriptValue::of(120.0)), "");
    EXPECT_FLOAT_EQ(
        fx.engine().find("Player")->getComponentInChildren<FirstPersonController>()->rotationX,
        90.0f);  // within the limits
    EXPECT_EQ(driver.call("HUD", "PlayerCanvas", "hideStartScreen", {}), "");
    EXPECT_EQ(fx.engine().find("HUD/StartScreen"), nullptr);
    // "Inventory" is the controls' button first, then the inventory's own object.
    ASSERT_EQ(driver.give("Player", "knife", 1), "");
    EXPECT_EQ(driver.call("Inventory", "InventoryManager", "DropAllItems", {}), "");
    EXPECT_EQ(driver.valueOf("Player", "items").value.number, 0.0);
    for (int i = 0; i < 90; ++i)
        driver.stepFrame();
    EXPECT_TRUE(reported("] Player: landed")) << (reports.empty() ? "" : reports[0]);
    EXPECT_TRUE(reported("] Player: health 55, hunger 100"));
    EXPECT_NEAR(driver.gameTime(), 1.5 + 1.0 / 60, 1e-6);  // with the frame before the spawn
}

// The model in hand answers for its faces, the body for its radio; the yaw turns the body.
TEST_F(MapDriver, ReadsTheHeldModelsFacesAndTheRadio) {
    spawnAt({0.0f, 28.8f, 372.0f});
    EXPECT_EQ(driver.valueOf("Player", "radio").value.text, "off");
    EXPECT_EQ(driver.valueOf("Player", "needle").error, "Player has no compass in hand");
    ASSERT_EQ(driver.give("Player", "compass", 1), "");
    driver.stepFrame();  // the body's hands start
    InventoryManager::instance->get()->equipItem(0);
    EXPECT_EQ(driver.set("Player", "yaw", zsurv::ScriptValue::of(90.0)), "");
    driver.stepFrame();
    EXPECT_NEAR(driver.valueOf("Player", "needle").value.number, 202.0, 1e-3);
    EXPECT_EQ(driver.valueOf("Player", "clock").error, "Player has no clock in hand");
    EXPECT_EQ(driver.valueOf("Player", "pointerx").error, "Player has no map in hand");
}

TEST_F(MapDriver, RefusalsSayWhy) {
    spawnAt({0.0f, 28.8f, 372.0f});
    using V = zsurv::ScriptValue;
    EXPECT_EQ(driver.spawn("Nothing", nullptr), "cannot spawn Nothing (see the log)");
    EXPECT_EQ(driver.valueOf("Nobody", "x").error, "no active object at Nobody");
    EXPECT_EQ(driver.valueOf("Terrain", "health").error, "Terrain has no player body");
    EXPECT_EQ(driver.valueOf("Terrain", "swimming").error, "Terrain has no movement");
    EXPECT_EQ(driver.valueOf("Terrain", "oxygen").error, "Terrain has no oxygen meter");
    EXPECT_EQ(driver.set("Terrain", "pitch", V::of(10.0)), "Terrain has no player body");
    EXPECT_EQ(driver.valueOf("Player", "colour").error.rfind("unknown value 'colour'", 0), 0u);
    EXPECT_EQ(driver.set("Player", "alive", V::of(1.0)).rfind("cannot set 'alive'", 0), 0u);
    EXPECT_EQ(driver.set("Player", "health", V::of(true)), "set health takes a number");
    EXPECT_EQ(driver.call("HUD", "Nope", "hideStartScreen", {}), "no Nope on HUD");
    EXPECT_EQ(driver.call("HUD", "PlayerCanvas", "Nope", {}), "PlayerCanvas has no operation Nope");
    EXPECT_EQ(driver.call("HUD", "PlayerCanvas", "hideStartScreen", V::of(true)),
              "hideStartScreen takes no argument");
    EXPECT_EQ(driver.call("Controls", "MobileControlsHandler", "JumpInput", V::of(1.0)),
              "JumpInput takes true or false");
    EXPECT_EQ(driver.watch("Nobody"), "no active object at Nobody");
    EXPECT_EQ(driver.valueOf("Terrain", "held").error, "Terrain has no hands");
    EXPECT_EQ(driver.valueOf("Terrain", "space").error, "Terrain has no player body");
    EXPECT_EQ(driver.inventory("Terrain"), "Terrain has no player body");
    EXPECT_EQ(driver.inventory("Nobody"), "no active object at Nobody");
    EXPECT_EQ(driver.give("Player", "ghost", 1), "no item \"ghost\" in the catalogue");
    EXPECT_EQ(driver.hit("Terrain", 10), "Terrain takes no damage");
    EXPECT_EQ(driver.hit("Nobody", 10), "no active object at Nobody");
    EXPECT_EQ(driver.valueOf("Terrain", "animation").error, "Terrain has no animator");
    EXPECT_EQ(driver.valueOf("Terrain", "broken").error, "Terrain has no breakable prop");
    EXPECT_EQ(driver.valueOf("Terrain", "ragdolls").error, "Terrain has no particle manager");
    EXPECT_EQ(driver.equip("Nobody", "rifle"), "no active object at Nobody");
    EXPECT_EQ(driver.equip("Player", "rifle"), "the inventory holds no \"rifle\"");
    EXPECT_EQ(driver.valueOf("Player", "ammo").error, "Player holds no gun");
    EXPECT_EQ(driver.valueOf("Terrain", "aiming").error, "Terrain has no guns");
}

// The range's pieces as a script sees them: the body turned by its yaw, the dummy's reaction
// to a hit, a prop breaking, and a zombie's ragdoll counted while it falls.
TEST_F(MapDriver, TheRangeAndTheRagdollsAsAScriptSeesThem) {
    const float at[] = {0.0f, 28.8f, 372.0f};
    ASSERT_EQ(driver.spawn("Player", at), "");
    EXPECT_EQ(driver.set("Player", "yaw", zsurv::ScriptValue::of(90.0)), "");
    EXPECT_NEAR(fx.engine().find("Player")->transform().forward().x, 1.0f, 1e-4f);
    ASSERT_EQ(driver.watch("TrainingDummy"), "");
    ASSERT_EQ(driver.watch("BreakableCrate1"), "");
    ASSERT_EQ(driver.watch("ParticleManager"), "");
    EXPECT_EQ(driver.valueOf("TrainingDummy", "animation").value.text, "Idle");
    EXPECT_EQ(driver.hit("TrainingDummy", 15), "");
    driver.stepFrame();
    EXPECT_EQ(driver.valueOf("TrainingDummy", "animation").value.text, "GetHit");
    EXPECT_TRUE(reported("] TrainingDummy: plays GetHit"));
    EXPECT_FALSE(driver.valueOf("BreakableCrate1", "broken").value.flag);
    fx.engine().find("BreakableCrate1")->getComponent<DestructibleProp>()->Destroy();
    driver.stepFrame();
    EXPECT_TRUE(driver.valueOf("BreakableCrate1", "broken").value.flag);
    EXPECT_TRUE(reported("] BreakableCrate1: broken"));
    EXPECT_EQ(driver.valueOf("ParticleManager", "ragdolls").value.number, 0.0);
    EXPECT_EQ(driver.hit("Zombie", 255), "");
    driver.stepFrame();
    EXPECT_EQ(driver.valueOf("ParticleManager", "ragdolls").value.number, 1.0);
    EXPECT_TRUE(reported("] ParticleManager: 1 ragdoll(s) falling"));
    // The HUD's hit marker, while it plays.
    ASSERT_EQ(driver.watch("HUD"), "");
    EXPECT_FALSE(reported("hit marker"));
    PlayerCanvas::instance->get()->showHitMarker();
    driver.stepFrame();
    EXPECT_TRUE(reported("] HUD: hit marker shown"));
}

// A zone's zombies as a script sees them: "ZONE#N" is the Nth still standing, with its state,
// health and target; the player placed beside one and turned toward it; the zone's watch
// names its zombies place by place, and a kill takes the next one's turn as #0.
TEST_F(MapDriver, AZombieZoneAndItsZombiesAsAScriptSeesThem) {
    spawnAt({0.0f, 28.8f, 372.0f});
    ASSERT_EQ(driver.watch("ZombieZones/TownZone"), "");
    ASSERT_TRUE(reported("] ZombieZones/TownZone: 2 of 5 zombies: place "));
    EXPECT_EQ(driver.valueOf("ZombieZones/TownZone", "zombies").value.number, 2.0);
    EXPECT_EQ(driver.valueOf("ZombieZones/TownZone#0", "state").value.text, "Idle");
    EXPECT_EQ(driver.valueOf("ZombieZones/TownZone#1", "health").value.number, 100.0);
    EXPECT_FALSE(driver.valueOf("ZombieZones/TownZone#1", "target").value.flag);
    EXPECT_TRUE(driver.valueOf("ZombieZones/TownZone#1", "alive").value.flag);
    for (const char* missing : {"ZombieZones/TownZone#2", "ZombieZones/TownZone#", "Player#0",
                                "ZombieZones/TownZone#x", "Nobody#0"})
        EXPECT_EQ(driver.valueOf(missing, "x").error,
                  std::string("no active object at ") + missing);

    ASSERT_EQ(driver.watch("ZombieZones/TownZone#1"), "");
    EXPECT_TRUE(reported("] ZombieZones/TownZone#1: Idle, health 100, no target"));
    glm::vec3 zombie{float(driver.valueOf("ZombieZones/TownZone#1", "x").value.number), 0.0f,
                     float(driver.valueOf("ZombieZones/TownZone#1", "z").value.number)};
    ASSERT_EQ(driver.placeNear("Player", "ZombieZones/TownZone#1", 8.0f), "");
    plat::GameObject* player = fx.engine().find("Player");
    EXPECT_NEAR(player->transform().position().x, zombie.x, 1e-3f);
    EXPECT_NEAR(player->transform().position().z, zombie.z + 8.0f, 1e-3f);
    ASSERT_EQ(driver.face("Player", "ZombieZones/TownZone#1"), "");
    glm::vec3 forward = player->transform().forward();
    EXPECT_NEAR(forward.z, -1.0f, 1e-3f);  // due south, back at the zombie
    // The look tilts down toward the zombie's middle, below the eyes.
    EXPECT_GT(player->getComponentInChildren<FirstPersonController>()->rotationX, 0.0f);

    ASSERT_EQ(driver.hit("ZombieZones/TownZone#0", 255), "");
    driver.stepFrame();
    driver.stepFrame();
    EXPECT_EQ(driver.valueOf("ZombieZones/TownZone", "zombies").value.number, 1.0);
    EXPECT_TRUE(reported("] ZombieZones/TownZone: 1 of 5 zombies: place "));
    EXPECT_EQ(driver.valueOf("ZombieZones/TownZone#1", "x").error,
              "no active object at ZombieZones/TownZone#1");
    ASSERT_EQ(driver.place("Player", 0.0f, 372.0f), "");
    EXPECT_NEAR(player->transform().position().z, 372.0f, 1e-3f);
    EXPECT_EQ(driver.place("Terrain", 0.0f, 0.0f), "Terrain has no player body");
    EXPECT_EQ(driver.placeNear("Player", "Nobody", 3.0f), "no active object at Nobody");
    EXPECT_EQ(driver.face("Player", "Nobody"), "no active object at Nobody");
    EXPECT_EQ(driver.face("Terrain", "Player"), "Terrain has no player body");
}

// A HUD watch names what the HUD shows once, then each change in one line per frame; a
// piece that goes away (the notice fading) is not named.
TEST_F(MapDriver, AHudWatchPrintsWhatTheHudShowsAndThenWhatChanges) {
    driver.stepFrame();
    PlayerProfile::current->thirst = 40;
    ASSERT_EQ(driver.watch("HUD"), "");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("] HUD: health 100, hunger 100, thirst 100, infection 100, armor 0, "
                              "effects none, screens start screen, minimap hidden, view above "
                              "water"),
              std::string::npos)
        << reports[0];
    spawnAt({0.0f, 28.8f, 372.0f});
    driver.stepFrame();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[1].find("] HUD: thirst 40, screens none"), std::string::npos) << reports[1];
    ASSERT_EQ(driver.set("Player", "thirst", zsurv::ScriptValue::of(0.0)), "");
    driver.stepFrame();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_NE(reports[2].find("] HUD: thirst 0, effects Dehydrated, notification \"You are "
                              "dehydrated!\""),
              std::string::npos)
        << reports[2];
    // The notice fades without a line; the next one is the survival tick's.
    for (int i = 0; i < 120 && reports.size() < 4; ++i)
        driver.stepFrame();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[3].substr(reports[3].find("] ")), "] HUD: hunger 99");
    for (int i = 0; i < 60 * 5; ++i)
        driver.stepFrame();
    for (size_t i = 3; i < reports.size(); ++i)
        EXPECT_EQ(reports[i].find("notification"), std::string::npos) << reports[i];
}

// A loot zone's watch names what lies in it, then each change; 'items' reads its count.
TEST_F(MapDriver, ALootZoneWatchPrintsTheItemsLyingInIt) {
    spawnAt({0.0f, 28.8f, 372.0f});
    ASSERT_EQ(driver.watch("LootZones/HoldingZone"), "");
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("] LootZones/HoldingZone: 0 items"), std::string::npos);
    EXPECT_EQ(driver.valueOf("LootZones/HoldingZone", "items").value.number, 0.0);
    EXPECT_GT(driver.valueOf("LootZones/TownLoot", "items").value.number, 0.0);
    driver.stepFrame();  // the body's hands take the inventory's drops from their start
    ASSERT_EQ(driver.give("Player", "knife", 1), "");
    InventoryManager::instance->get()->DropAllItems();
    driver.stepFrame();
    EXPECT_EQ(driver.valueOf("LootZones/HoldingZone", "items").value.number, 1.0);
    EXPECT_TRUE(reported("] LootZones/HoldingZone: 1 item: Knife at ("));
}

// The map's demo, as `./dev run --scene BigMap1` plays it: in a creative world with the chat
// commands.
struct MapDemoDriver : MapDriver {
    zsurv::NewWorldOptions worldOptions() const override {
        zsurv::NewWorldOptions creative;
        creative.creativeMode = true;
        creative.commands = true;
        return creative;
    }
};

TEST_F(MapDemoDriver, TheMapDemoPasses) {
    std::ifstream in(plat::defaultAssetsRoot() / "scripts" / "demo.txt");
    std::stringstream text;
    text << in.rdbuf();
    auto script = zsurv::parseScript(text.str());
    ASSERT_TRUE(script.ok()) << script.error;
    auto r = zsurv::runScript(script, driver, nullptr);
    EXPECT_TRUE(r.ok) << r.reason;
    for (const char* seen :
         {"Player: running", "Player: crouching", "Player: swimming", "Player: out of the water",
          "Player: died", "HUD: screens none", "notification \"You are dehydrated!\"",
          "effects none, screens revive screen, death camera",
          // The inventory filled with its notice, a backpack worn, an item dragged onto the
          // hotbar and equipped from it, a stick crafted.
          "give wood: 6 of 9 added, 10/10 slots used",
          "Player: inventory 9/16: Canned Beans x2, Water Bottle, Wood x6; worn Backpack",
          "Player: inventory 13/16: Canned Beans x2, Water Bottle, Wood x8, Knife, Stick; worn "
          "Backpack; hotbar Canned Beans, -, -, -, -; held Canned Beans",
          // Beans eaten; a crate broken by the knife; the dummy shot in each fire mode; the
          // rifle filled again from its magazines; the hit marker on a zombie shot down; a
          // pistol and its magazine picked up by looking at them, the pistol reloaded.
          "HUD: hunger 84", "BreakableCrate3: broken", "TrainingDummy: plays GetHit",
          "held Shotgun (", "HUD: rounds 30", "; held Assault Rifle (30)", "hit marker shown",
          "HUD: prompt Pistol", "HUD: prompt Pistol Magazine",
          "Player: inventory 2/16: Pistol (7), Pistol Magazine (9/12); worn Backpack",
          "Pistol (12), Pistol Magazine (2/12)",
          // The loot: a filled zone, a dead zombie's drop, a drop into the holding zone picked
          // up by looking at it.
          "LootZones/TownLoot: 9 items: ", "LootZones/HoldingZone: 1 item: ",
          "LootZones/HoldingZone: 2 items: ", "Canned Beans at", "HUD: prompt Canned Beans",
          // The creative list's first entry pressed twice.
          "Player: inventory 2/10: Pistol (",
          // The chat's commands: a fever set and cured, a bone broken in a fall from the
          // lookout (the script itself expects the chat's lines, the day and the player list).
          "effects Fever", "effects none", "effects Broken bone",
          // The town's zombie noticed standing, not crouching; it chases and attacks, is shot
          // down; the wave's zombie falls to the knife.
          "ZombieZones/TownZone#0: Idle, health 100, no target",
          "ZombieZones/TownZone#0: Chase, health 100, has a target",
          "ZombieZones/TownZone#0: Attack, health 100, has a target",
          "ZombieZones/TownZone: 0 of 5 zombies", "ZombieZones/TownZone: 1 of 5 zombies: place",
          "LootZones/HoldingZone: 3 items: ", "held Knife"}) {
        EXPECT_TRUE(reported(seen)) << seen;
    }
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Exception), 0u);
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Error), 0u);
}

// The menu's demo, as `./dev run` plays it by default: a world made with granted options,
// the world list, a hosted server, and the map each time.
TEST(MenuDriver, TheMenuDemoPasses) {
    plat::net::LocalService service;
    test::DeviceFixture fx;
    fx.device().subsystem<plat::net::Client>().useConnector(&service);
    plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
    ASSERT_TRUE(fx.engine().loadScene("MainMenu"));
    zsurv::GameDriver driver{fx.device(), 1.0f / 60.0f};
    std::vector<std::string> reports;
    driver.report = [&](const std::string& l) { reports.push_back(l); };
    std::ifstream in(plat::defaultAssetsRoot() / "scripts" / "menu.txt");
    std::stringstream text;
    text << in.rdbuf();
    auto script = zsurv::parseScript(text.str());
    ASSERT_TRUE(script.ok()) << script.error;
    auto r = zsurv::runScript(script, driver, nullptr);
    EXPECT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(fx.engine().activeSceneName(), "BigMap1");
    EXPECT_EQ(fx.device().subsystem<plat::net::Client>().room()->name, "Camp");
    EXPECT_TRUE(std::filesystem::exists(fx.dataDir().path() / "savegame" / "Forest.save"));
    // The single-player world holds its player as the revive left it.
    std::shared_ptr<SaveData> forest = SerializationManager::Load("Forest");
    ASSERT_NE(forest, nullptr);
    ASSERT_EQ(forest->AllPlayerData.Count(), 1);
    EXPECT_EQ(forest->AllPlayerData[0]->playerId, fx.device().prefs().getString("username"));
    EXPECT_EQ(forest->AllPlayerData[0]->health, 50);
    EXPECT_FALSE(forest->serverData->startKit);  // given once
    EXPECT_TRUE(std::filesystem::exists(fx.dataDir().path() / "savegame" / "Outpost.save"));
    // The single-player visit's items: the start kit, a backpack worn, a stick crafted, the
    // knife on the hotbar and held; the same again when the world is launched a second time.
    auto seen = [&](const std::string& part) {
        return std::count_if(reports.begin(), reports.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        });
    };
    EXPECT_EQ(seen("Player: inventory 5/10: Knife, Canned Beans, Water Bottle, Bandage, Map; "
                   "worn nothing"),
              1);
    EXPECT_EQ(seen("Player: inventory 9/16: Knife, Canned Beans, Water Bottle, Bandage, Map, "
                   "Wood x3, Stick; worn Backpack; hotbar Knife, -, -, -, -; held Knife"),
              2);
    EXPECT_EQ(seen("Player: inventory 0/10:; worn nothing"), 1);  // revived with nothing
    EXPECT_EQ(fx.device().log().total(plat::LogKind::Exception), 0u);
    EXPECT_EQ(fx.device().log().total(plat::LogKind::Error), 0u);
    // The menu's ad service outlives its scene: an authored id of its own would clash with
    // the map's objects and with the menu's next load.
    EXPECT_EQ(fx.device().log().total(plat::LogKind::Warning), 0u);
}

// `ad fail` makes only the next rewarded ad fail; the one after is granted again.
TEST_F(DemoScene, TheNextRewardedAdGrantsOrFailsAsTheScriptSays) {
    auto& ads = plat::ads::Ads::of(fx.device());
    std::vector<bool> answers;
    auto showOne = [&] {
        ads.loadRewarded("any");
        ads.showRewarded("any", nullptr, [&](bool rewarded) { answers.push_back(rewarded); });
        for (int i = 0; i < 60; ++i)
            driver.stepFrame();
    };
    auto r = play("ad fail");
    ASSERT_TRUE(r.ok) << r.reason;
    showOne();
    showOne();
    ASSERT_TRUE(play("ad fail\nad grant").ok);
    showOne();
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true}));
}

// The run fails on every error and exception it logged, also when there were more than the
// log keeps.
TEST(RunTally, CountsEveryErrorAndExceptionOfTheRun) {
    test::DeviceFixture fx;
    plat::Log& log = fx.device().log();
    log.setEcho(false);
    EXPECT_EQ(zsurv::tallyRun(log).failure(), "");
    const size_t errors = plat::Log::kRecentLimit + 10;
    for (size_t i = 0; i < errors; ++i)
        log.write(plat::LogKind::Error, "broken " + std::to_string(i), "test");
    for (int i = 0; i < 3; ++i)
        log.write(plat::LogKind::Exception, "thrown", "test");
    for (size_t i = 0; i < plat::Log::kRecentLimit; ++i)
        log.write(plat::LogKind::Log, "noise", "test");  // pushes the rest out of the list
    log.clearRecent();
    zsurv::RunTally tally = zsurv::tallyRun(log);
    EXPECT_EQ(tally.errors, errors);
    EXPECT_EQ(tally.exceptions, 3u);
    EXPECT_EQ(tally.failure(), std::to_string(errors) + " errors and 3 exceptions were logged");

    const std::tuple<size_t, size_t, const char*> cases[] = {
        {1, 0, "1 error was logged"},
        {0, 2, "2 exceptions were logged"},
        {1, 1, "1 error and 1 exception were logged"},
    };
    for (auto& [e, x, text] : cases)
        EXPECT_EQ((zsurv::RunTally{e, x}.failure()), text);
}

}  // namespace
