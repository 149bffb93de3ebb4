// The minimap: hidden when made, switched by the HUD (or kept on for good), following the
// local player from above once there is one.

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "game/save/SaveData.h"
#include "platform/core/transform.h"
#include "tests/game/ui/hud_test_support.h"
#include "tests/support/harness.h"

namespace {

class MinimapTest : public ::testing::Test {
  protected:
    void load(bool withHud = true) {
        test::registerMinimapMap(fx.device(), withHud);
        ASSERT_TRUE(fx.engine().loadScene("MinimapMap"));
        map = fx.engine().findObjectOfType<MinimapScript>();
        ASSERT_NE(map, nullptr);
        hud = PlayerCanvas::instance.get().get();
    }
    bool shown() const { return map->cam->activeSelf() && map->ui->enabled(); }
    bool hidden() const { return !map->cam->activeSelf() && !map->ui->enabled(); }

    test::DeviceFixture fx;
    MinimapScript* map = nullptr;
    PlayerCanvas* hud = nullptr;
};

TEST_F(MinimapTest, StartsHiddenAndFollowsNothingBeforeAPlayerExists) {
    load();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->minimap.get(), map);  // found in the scene
    EXPECT_FALSE(map->active);
    EXPECT_TRUE(hidden());
    hud->SetMinimap(false);  // already hidden
    EXPECT_TRUE(hidden());

    hud->SetMinimap(true);
    EXPECT_TRUE(shown());
    fx.steps(3);  // no player: the camera stays where it is
    EXPECT_EQ(map->cam->transform().position(), glm::vec3(0.0f, 150.0f, 0.0f));
    EXPECT_EQ(map->cam->transform().rotation(), glm::quat(1, 0, 0, 0));

    // A second "on" does nothing: a camera hidden behind the minimap's back stays hidden.
    map->cam->setActive(false);
    hud->SetMinimap(true);
    EXPECT_FALSE(map->cam->activeSelf());
    hud->SetMinimap(false);
    EXPECT_TRUE(hidden());
}

TEST_F(MinimapTest, TheCameraLooksDownOnThePlayerWithItsFacingUp) {
    load();
    plat::GameObject* player = fx.engine().createObject("Player");
    player->transform().setPosition(glm::vec3(120.0f, 3.0f, -40.0f));
    player->transform().setEulerAngles(glm::vec3(0.0f, 30.0f, 0.0f));
    MinimapScript::localPlayer = player;

    fx.step();  // hidden: nothing moves
    EXPECT_EQ(map->cam->transform().position(), glm::vec3(0.0f, 150.0f, 0.0f));

    map->SetMinimap(true);
    fx.step();
    const plat::Transform& cam = map->cam->transform();
    EXPECT_EQ(cam.position(), glm::vec3(120.0f, 150.0f, -40.0f));
    glm::quat expected = plat::euler::toQuat(glm::vec3(90.0f, 0.0f, -30.0f));
    EXPECT_GT(std::abs(glm::dot(cam.rotation(), expected)), 1.0f - 1e-5f);
    // Straight down, and the player's facing is the picture's up.
    EXPECT_LT(glm::distance(cam.forward(), glm::vec3(0, -1, 0)), 1e-5f);
    EXPECT_LT(glm::distance(cam.up(), player->transform().forward()), 1e-5f);

    // The body gone: the camera stays put.
    fx.engine().destroy(player);
    fx.step();
    fx.step();
    EXPECT_EQ(cam.position(), glm::vec3(120.0f, 150.0f, -40.0f));
}

TEST_F(MinimapTest, APermanentMinimapIsShownAtOnceAndStaysOn) {
    SaveData::current->serverData->permanentMinimap = true;
    load();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(map->active);
    EXPECT_TRUE(shown());
    hud->SetMinimap(false);
    EXPECT_TRUE(shown());

    // A world file without server data keeps nothing on.
    SaveData::current->serverData = nullptr;
    hud->SetMinimap(false);
    EXPECT_TRUE(hidden());
}

TEST(MinimapSwitch, WithoutAMinimapTheHudsSwitchDoesNothing) {
    test::DeviceFixture fx;
    PlayerCanvas* alone = test::makeHud(fx.device());
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->minimap.get(), nullptr);
    alone->SetMinimap(true);
    alone->SetMinimap(false);
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Exception), 0u);
}

}  // namespace
