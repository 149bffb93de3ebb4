// The local player's zombie alerter: the stance sets the next check's radius, one check
// tells at most 10 colliders, and a shot's alert leaves the periodic timer alone.

#include <gtest/gtest.h>

#include "game/hosting/OfflineMode.h"
#include "game/player/EnemyAlerter.h"
#include "game/player/PoseManager.h"
#include "tests/game/zombies/zombie_test_support.h"
#include "tests/support/harness.h"

namespace {

// Checks whom a player's alerter tells, on a single offline device. The constructor prepares the
// device, opens the yard and spawns the player before the alerter can be fetched. The tests then
// place zombies at chosen distances, let a periodic check run or call AlertEnemies directly, and
// read _hasTarget on the zombies.
class AlerterTest : public ::testing::Test {
  protected:
    AlerterTest() {
        zombie_test::prepare(fx.device());
        zombie_test::openOfflineYard(fx);
        player = zombie_test::spawnBody(fx.device().subsystem<plat::net::Client>(), {0, 0, 0});
        fx.steps(2);
        alerter = player->getComponent<EnemyAlerter>();
    }
    ZombieController* zombie(glm::vec3 at) {
        plat::GameObject* z = fx.device().subsystem<plat::net::Client>().instantiateRoomObject(
            "Zombie", at, glm::quat(1, 0, 0, 0));
        return z->getComponent<ZombieController>();
    }

    test::DeviceFixture fx;
    PlayerController* player = nullptr;
    EnemyAlerter* alerter = nullptr;
};

TEST_F(AlerterTest, CrouchingShrinksTheNextChecksRadiusAndStandingRestoresIt) {
    ASSERT_NE(alerter, nullptr);
    auto* poses = player->getComponent<PoseManager>();
    ZombieController* z = zombie({10, 0, 0});  // inside standing, outside crouching range
    fx.step();
    ASSERT_GT(alerter->standAlertRad, 10.0f);
    ASSERT_LT(alerter->crouchAlertRad, 10.0f);

    poses->SetPose(PlayerPose::crouch);
    EXPECT_FLOAT_EQ(alerter->alertRadius, alerter->crouchAlertRad);
    // The interval in frames at 60 a second; the two extra frames make up for the cast rounding
    // down, so a check falls within the wait.
    fx.steps(int(alerter->checkInterval * 60) + 2);
    EXPECT_FALSE(z->_hasTarget);

    poses->SetPose(PlayerPose::stand);
    EXPECT_FLOAT_EQ(alerter->alertRadius, alerter->standAlertRad);
    fx.steps(int(alerter->checkInterval * 60) + 2);
    EXPECT_TRUE(z->_hasTarget);
    EXPECT_EQ(z->plrTarget.get(), player);
}

TEST_F(AlerterTest, OneCheckTellsTenCollidersAndAShotLeavesTheTimerAlone) {
    ASSERT_NE(alerter, nullptr);
    std::vector<ZombieController*> zombies;
    // Three rows of four: x runs from 3 to 6 and z is -1.5, 0 or 1.5. The farthest zombie is about
    // 6.2 away, well within 12, so distance cannot explain the two left untold.
    for (int i = 0; i < 12; ++i)
        zombies.push_back(zombie({3.0f + float(i % 4), 0, float(i / 4) * 1.5f - 1.5f}));
    fx.step();
    // No frame runs between this and the comparison, so a change could come only from
    // AlertEnemies.
    alerter->alertTimer = 0.25f;
    alerter->AlertEnemies(12.0f);  // a shot's loudness
    EXPECT_FLOAT_EQ(alerter->alertTimer, 0.25f);
    int told = 0;
    for (ZombieController* z : zombies)
        told += z->_hasTarget ? 1 : 0;
    EXPECT_EQ(told, 10);
}

}  // namespace
