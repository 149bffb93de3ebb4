// The state machine on the host, with a scripted target: idle until given a target, chase,
// attack and hit, give up beyond aggro range; a stun that cancels a swing before it lands;
// the tall zombie's pounds, regular first and each player struck once.

#include <gtest/gtest.h>

#include "game/hosting/OfflineMode.h"
#include "game/ui/GameSettings.h"
#include "game/zombies/AttackState.h"
#include "game/zombies/ChaseState.h"
#include "game/zombies/TakeDamageTallState.h"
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

// Once the stun has run its time the zombie decides by distance: chase when the target is in
// aggro range, attack beside it; a target that dies mid-chase is dropped at the next re-check.
TEST_F(StatesTest, AStunnedZombieDecidesByDistanceAndATargetThatDiesIsDropped) {
    ZombieController* z = zombie("Zombie", {0, 0, 0});
    PlayerController* p = body({8, 0, 0});
    ASSERT_TRUE(z && p);
    z->setTarget(p);
    z->setState(z->stunState.get());
    EXPECT_TRUE(z->_animator->getBool("takingDamage"));
    seconds(z->takeDmgStuntTime * 0.5f);
    EXPECT_EQ(z->currentState.get(), z->stunState.get());
    // A second stun restarts the time.
    z->takeDamage(1, true);
    seconds(z->takeDmgStuntTime * 0.5f + 0.05f);
    EXPECT_EQ(z->currentState.get(), z->stunState.get());
    seconds(z->takeDmgStuntTime * 0.5f);
    EXPECT_EQ(z->currentState.get(), z->alertState.get());

    p->SetPosition(z->transform().position() + glm::vec3(1.0f, 0.0f, 0.0f));
    fx.step();
    z->setState(z->stunState.get());
    seconds(z->takeDmgStuntTime + 0.05f);
    EXPECT_EQ(z->currentState.get(), z->getComponent<AttackState>());

    z->setState(z->alertState.get());
    p->alive = false;
    seconds(z->destinationUpdateInterval + 0.1f);
    EXPECT_EQ(z->currentState.get(), z->defaultState.get());
    EXPECT_FALSE(z->_hasTarget);
    EXPECT_FALSE(z->plrTarget);
}

// Counting attacks from 0, attack n is big when n > 0 and a multiple of the interval; every
// re-entry of the state starts the next attack.
TEST_F(StatesTest, TheTallZombiesBigPoundsFollowTheirInterval) {
    ZombieController* z = zombie("TallZombie", {0, 0, 0});
    PlayerController* p = body({1.0f, 0, 0});
    ASSERT_TRUE(z && p);
    auto* tall = z->getComponent<TallAttackState>();
    z->setTarget(p);
    auto pattern = [&](int interval, int n) {
        tall->attacks = 0;
        tall->bigAttackInterval = interval;
        std::vector<bool> big;
        for (int i = 0; i < n; ++i) {
            z->setState(tall);
            big.push_back(z->_animator->getBool("attackingBig"));
        }
        return big;
    };
    EXPECT_EQ(pattern(3, 7), (std::vector<bool>{false, false, false, true, false, false, true}));
    EXPECT_EQ(pattern(1, 3), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(pattern(0, 3), (std::vector<bool>{false, false, false}));  // never big
}

// Hit without a target, the tall zombie roars once however often it is hit, searches, and
// chases the player it found.
TEST_F(StatesTest, TwoHitsOnATargetlessTallZombieStartOneRoarThatFindsThePlayer) {
    ZombieController* z = zombie("TallZombie", {0, 0, 0});
    // Beyond the player's own noticing radius, within the roar's search.
    PlayerController* p = body({20.0f, 0, 0});
    ASSERT_TRUE(z && p);
    auto* roar = z->getComponent<TakeDamageTallState>();
    ASSERT_NE(roar, nullptr);
    z->audioPlayer->clearJournal();
    z->takeDamage(10, true);  // it resists the stun: the hit is taken as a plain one
    EXPECT_EQ(z->currentState.get(), z->takeDamageState.get());
    seconds(0.2f);
    z->takeDamage(10, false);
    EXPECT_EQ(z->currentState.get(), z->takeDamageState.get());
    EXPECT_TRUE(roar->aggroRunning);
    EXPECT_TRUE(z->_animator->getBool("aggro"));
    auto played = z->audioPlayer->played();
    EXPECT_EQ(std::count(played.begin(), played.end(), roar->roarSfx->name), 1);
    EXPECT_FALSE(z->_hasTarget);
    seconds(roar->searchAnimDuration);
    EXPECT_FALSE(roar->aggroRunning);
    EXPECT_TRUE(z->_hasTarget);
    EXPECT_EQ(z->plrTarget.get(), p);
    EXPECT_EQ(z->currentState.get(), z->alertState.get());
}

// The walk loop is the only sound a copy is told about: 'w' on plays it, any id off stops the
// source, and another id on does nothing.
TEST_F(StatesTest, TheSoundCallPlaysOnlyTheWalkLoop) {
    ZombieController* z = zombie("Zombie", {0, 0, 0});
    ASSERT_NE(z, nullptr);
    plat::media::AudioSource& audio = *z->audioPlayer;
    audio.stop();
    audio.setClip(nullptr);
    z->SetSoundRpc(uint8_t('x'), 1);
    EXPECT_FALSE(audio.isPlaying());
    EXPECT_EQ(audio.clip(), nullptr);
    z->SetSoundRpc(uint8_t('w'), 1);
    EXPECT_TRUE(audio.isPlaying());
    EXPECT_EQ(audio.clip(), z->walkSound);
    z->SetSoundRpc(uint8_t('x'), 0);
    EXPECT_FALSE(audio.isPlaying());
}

// A hit for exactly the health left kills at once: the death event, and no stun or hit
// animation after it.
TEST_F(StatesTest, AHitForExactlyTheHealthLeftKills) {
    ZombieController* z = zombie("Zombie", {0, 0, 0});
    ASSERT_NE(z, nullptr);
    int deaths = 0;
    z->onDeath.subscribe([&](uint8_t, uint8_t) { ++deaths; });
    z->health = 30.0f;
    z->takeDamage(29, true);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(z->currentState.get(), z->stunState.get());
    z->setState(z->defaultState.get());
    z->_animator->play("Idle");
    z->takeDamage(1, true);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(z->alive);
    EXPECT_EQ(z->currentState.get(), z->defaultState.get());
    EXPECT_NE(z->_animator->currentState(), "HeadTakeDamage");
}

// Asking for the destination already asked for leaves the agent alone, so an unchanged
// target does not restart its path finding.
TEST_F(StatesTest, TheSameDestinationAgainLeavesTheAgentAlone) {
    ZombieController* z = zombie("Zombie", {0, 0, 0});
    ASSERT_NE(z, nullptr);
    plat::nav::NavMeshAgent* agent = z->_agent.get();
    ASSERT_NE(agent, nullptr);
    const glm::vec3 point{6.0f, 0.0f, 2.0f};
    z->setDestination(point);
    EXPECT_TRUE(agent->pathPending() || agent->hasPath());
    agent->resetPath();
    z->setDestination(point);
    EXPECT_FALSE(agent->pathPending() || agent->hasPath());
    z->setDestination(point + glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(agent->pathPending() || agent->hasPath());
}

// A chase re-checks at the controller's interval (the longer potato-mode one first when that
// mode is on in single-player play), and twice as often once it has found the target in range.
TEST_F(StatesTest, TheChaseRechecksSoonerOnceTheTargetIsInRange) {
    ZombieController* z = zombie("Zombie", {0, 0, 0});
    PlayerController* p = body({12, 0, 0});
    ASSERT_TRUE(z && p);
    auto* chase = z->getComponent<ChaseState>();
    ASSERT_EQ(z->alertState.get(), chase);
    ASSERT_NE(z->potatoModeDestUpdInterval, z->destinationUpdateInterval);
    for (bool potato : {false, true}) {
        GameSettings::potatoMode = potato;
        z->setTarget(p);
        z->setState(chase);
        EXPECT_FLOAT_EQ(chase->currentInterval,
                        potato ? z->potatoModeDestUpdInterval : z->destinationUpdateInterval)
            << potato;
        seconds(chase->currentInterval + 0.05f);
        EXPECT_EQ(z->currentState.get(), chase) << potato;
        EXPECT_FLOAT_EQ(chase->currentInterval, z->destinationUpdateInterval * 0.5f) << potato;
        p->SetPosition(z->transform().position() + glm::vec3(12, 0, 0));
        fx.step();
    }
    GameSettings::potatoMode = false;
}

// The area attack's damage falls off from the centre: a player at exactly the radius is
// infected but not hurt, one at half the radius takes half the damage, rounded up.
TEST_F(StatesTest, AnAreaAttackAtItsEdgeInfectsWithoutDamage) {
    ZombieController* z = zombie("TallZombie", {0, 0, 0});
    PlayerController* p = body({3.0f, 0, 0});
    ASSERT_TRUE(z && p);
    auto* tall = z->getComponent<TallAttackState>();
    const float d =
        glm::distance(p->transform().position(), z->_attackPoint->transform().position());
    tall->AOEAttack(d, 40);
    EXPECT_EQ(p->health, 100);
    EXPECT_EQ(p->infection, 100.0f - float(z->infectionDeal));
    tall->AOEAttack(2.0f * d, 41);
    EXPECT_EQ(p->health, 100 - 21);
    tall->AOEAttack(0.0f, 40);  // no sphere: nothing
    EXPECT_EQ(p->health, 79);
    EXPECT_EQ(p->infection, 100.0f - 2.0f * float(z->infectionDeal));
}

}  // namespace
