// A shot tells the zombies within the fired gun's loudness about the shooter, farther than
// the stance's periodic check reaches.

#include <gtest/gtest.h>

#include "game/common/LayerMasks.h"
#include "game/items/GunsManager.h"
#include "game/items/ItemsManager.h"
#include "game/items/itemsDatabase.h"
#include "game/player/EnemyAlerter.h"
#include "game/player/MobileInput.h"
#include "tests/game/items/guns_scene.h"
#include "tests/game/zombies/zombie_test_support.h"
#include "tests/support/harness.h"

namespace {

// The player stands at the origin, so each zombie's distance is simply its offset: 30 is inside
// the rifle's 40, and 45 is outside it.
TEST(GunsAlert, AShotAlertsZombiesWithinTheGunsLoudness) {
    test::DeviceFixture fx;
    zombie_test::prepare(fx.device(), {});
    zombie_test::openOfflineYard(fx);
    plat::DeviceScope scope(fx.device());
    fx.engine().createObject("Items")->addComponent<itemsDatabase>();
    auto& client = fx.device().subsystem<plat::net::Client>();
    PlayerController* player = zombie_test::spawnBody(client, {0, 0, 0});
    fx.steps(2);
    auto* alerter = player->getComponent<EnemyAlerter>();
    auto* items = player->getComponent<ItemsManager>();
    auto* guns = player->getComponent<GunsManager>();
    ASSERT_TRUE(alerter && items && guns);
    // Without this the stance's periodic check could find the near zombie at 30 by itself, and the
    // test would pass with no help from the shot.
    ASSERT_LT(alerter->alertRadius, 30.0f);

    auto zombieAt = [&](glm::vec3 at) {
        return client.instantiateRoomObject("Zombie", at, glm::quat(1, 0, 0, 0))
            ->getComponent<ZombieController>();
    };
    ZombieController* near = zombieAt({-30, 0, 0});  // beyond the stance, within the rifle
    ZombieController* far = zombieAt({0, 0, -45});   // beyond the rifle's 40
    fx.step();

    auto rifle = std::dynamic_pointer_cast<GunInstance>(
        itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("rifle")));
    rifle->ammo = 10;
    items->equipItem(rifle);
    // An equipped gun is not ready at once. The wait is bounded, so a gun that never gets ready
    // fails at the ammo check below instead of hanging the test.
    for (int i = 0; i < 60 && !guns->canShoot; ++i)
        fx.step();
    // Starts the periodic clock from a known value, for the comparison with checkInterval at the
    // end.
    alerter->alertTimer = 0.0f;
    MobileInput::primaryActionInput = true;
    fx.steps(2);
    MobileInput::primaryActionInput = false;
    // Proves that a shot was really fired; otherwise the far zombie having no target would mean
    // nothing.
    ASSERT_LT(rifle->ammo, 10);
    EXPECT_TRUE(near->_hasTarget);
    EXPECT_EQ(near->plrTarget.get(), player);
    EXPECT_FALSE(far->_hasTarget);
    EXPECT_LT(alerter->alertTimer, alerter->checkInterval);  // the periodic clock runs on
    MobileInput::ClearAll();
}

}  // namespace
