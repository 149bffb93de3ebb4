#include <gtest/gtest.h>

#include "apps/zsurv/game_driver.h"
#include "game/common/LayerMasks.h"
#include "game/common/SpawnPoints.h"
#include "game/registry.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/scene_files.h"
#include "tests/support/harness.h"

namespace {

TEST(GameRegistry, BuildsWithEveryPlatformType) {
    auto registry = buildGameRegistry();
    for (const char* name :
         {"Button", "InputField", "Text", "Animator", "AudioSource", "NetworkView", "BoxCollider",
          "CharacterController", "RigidBody", "TerrainCollider", "NavMeshAgent", "LayerMasks",
          "SpawnPoints", "PlayerInstancesManager"}) {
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

// The map loads cleanly, its masks and spawn markers are set and a spawn marker stands on
// dry land above the sea.
TEST(BigMap, LoadsWithItsPiecesInPlace) {
    test::DeviceFixture fx;
    plat::useAuthoredData(fx.device(), buildGameRegistry(), plat::defaultAssetsRoot());
    ASSERT_TRUE(fx.engine().loadScene("BigMap1"));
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
}

}  // namespace
