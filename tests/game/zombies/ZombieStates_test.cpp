// The state machine on the host, with a scripted target: idle until given a target, chase,
// attack and hit, give up beyond aggro range; a stun that cancels a swing before it lands;
// the tall zombie's pounds, regular first and each player struck once.

#include <gtest/gtest.h>

#include "game/hosting/OfflineMode.h"
#include "game/zombies/AttackState.h"
#include "game/zombies/ChaseState.h"
#include "game/zombies/TallAttackState.h"
#include "tests/game/zombies/zombie_test_support.h"
#include "tests/support/harness.h"

namespace {

class StatesTest : public ::testing::Test {
  protected:
    StatesTest() {
        zombie_test::prepare(fx.device());
        zombie_test::openOfflineYard(fx);
    }
    plat::net::Client& client() { return fx.device().subsystem<plat::net::Client>(); }
    ZombieController* zombie(const std::string& prefab, glm::vec3 at) {
        plat::GameObject* z = client().instantiateRoomObject(prefab, at, glm::quat(1, 0, 0, 0));
        fx.steps(2);
        return z ? z->getComponent<ZombieController>() : nullptr;
    }
    PlayerController* body(glm::vec3 at) {
        PlayerController* p = zombie_test::spawnBody(client(), at);
        fx.steps(2);
        return p;
    }
    void seconds(float s) { fx.steps(int(s * 60.0f) + 1); }

    test::DeviceFixture fx;
};

TEST_F(StatesTest, AZombieChasesAttacksAndGivesUpBeyondAggroRange) {
    ZombieController* z = zombie("Zombie", {0, 0, 0});
    PlayerController* p = body({8, 0, 0});
    ASSERT_TRUE(z && p);
    ASSERT_EQ(z->currentState.get(), z->defaultState.get());
    EXPECT_TRUE(z->_animator->getBool("idle"));

    z->setTarget(p);
    EXPECT_EQ(z->currentState.get(), z->alertState.get());
    EXPECT_TRUE(z->_animator->getBool("walking"));
    EXPECT_FALSE(z->_animator->getBool("idle"));
    EXPECT_EQ(z->audioPlayer->clip(), z->walkSound);
    EXPECT_EQ(z->stateDisplay->text, "Chase");

    // It walks up to the player, attacks and lands its hit.
    auto* attack = z->getComponent<AttackState>();
    bool attacked = false;
    for (int frame = 0; frame < 600 && !attacked; ++frame) {
        fx.step();
        attacked = z->currentState.get() == attack;
    }
    ASSERT_TRUE(attacked);
    seconds(z->attackAnimDuration + 0.2f);
    EXPECT_LT(p->health, 100);
    EXPECT_LT(p->infection, 100.0f);

    // The player runs off beyond aggro range: the zombie drops it and idles.
    p->SetPosition({45, 0, 0});
    for (int frame = 0; frame < 600 && z->currentState.get() != z->defaultState.get(); ++frame)
        fx.step();
    EXPECT_EQ(z->currentState.get(), z->defaultState.get());
    EXPECT_FALSE(z->_hasTarget);
}

TEST_F(StatesTest, AStunBeforeTheDamagePointCancelsTheSwing) {
    ZombieController* z = zombie("Zombie", {0, 0, 0});
    PlayerController* p = body({1.2f, 0, 0});
    ASSERT_TRUE(z && p);
    z->setTarget(p);
    z->setState(z->getComponent<AttackState>());
    fx.step();  // the swing starts
    ASSERT_TRUE(z->getComponent<AttackState>()->isAttacking);
    z->takeDamage(10, true);
    EXPECT_EQ(z->currentState.get(), z->stunState.get());
    EXPECT_FALSE(z->_animator->getBool("attacking"));
    seconds(z->attackAnimDuration);
    EXPECT_EQ(p->health, 100);
    EXPECT_EQ(p->infection, 100.0f);
}

TEST_F(StatesTest, TheTallZombiesFirstPoundIsRegularAndStrikesAPlayerOnce) {
    ZombieController* z = zombie("TallZombie", {0, 0, 0});
    PlayerController* near = body({1.0f, 0, 0});
    ASSERT_TRUE(z && near);
    auto* tall = z->getComponent<TallAttackState>();
    ASSERT_NE(tall, nullptr);
    // A second collider on the near body: still one hit.
    near->gameObject().addComponent<plat::phys::SphereCollider>()->setRadius(0.3f);
    glm::vec3 centre = z->_attackPoint->transform().position();
    fx.step();
    int before = near->health;

    z->setTarget(near);
    z->setState(tall);
    EXPECT_TRUE(z->_animator->getBool("attacking"));  // the first pound is regular
    EXPECT_EQ(tall->attacks, 1);
    seconds(tall->regAttAnimHitPoint + 0.05f);
    float d = glm::distance(near->transform().position(), centre);
    int expected = int(std::ceil((1.0f - d / tall->regularAttackAOE) * tall->regularAttackDamage));
    EXPECT_EQ(before - near->health, expected);
    EXPECT_EQ(near->infection, 100.0f - float(z->infectionDeal));
}

}  // namespace
