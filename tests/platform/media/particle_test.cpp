#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/media/particle_system.h"
#include "tests/support/harness.h"

using namespace plat::media;

namespace {

struct ParticleTest : ::testing::Test {
    test::DeviceFixture fx;

    ParticleSystem* make(bool loop, float duration, float lifetime, float rate) {
        plat::GameObject* o = fx.engine().createObject("Effect");
        o->setActive(false);  // authored values first, as a loader would
        auto* p = o->addComponent<ParticleSystem>();
        p->loop = loop;
        p->duration = duration;
        p->startLifetime = lifetime;
        p->rateOverTime = rate;
        return p;
    }
    void run(int tenths) { fx.steps(tenths, 0.1f); }
};

TEST_F(ParticleTest, AOneShotEffectPlaysForItsDurationAndItsParticlesThenHidesItself) {
    ParticleSystem* p = make(false, 1.0f, 0.5f, 10.0f);
    p->stopAction = ParticleStopAction::Disable;
    p->gameObject().setActive(true);  // playOnAwake: showing a pooled effect plays it
    EXPECT_TRUE(p->isPlaying());
    run(5);
    EXPECT_TRUE(p->isEmitting());
    EXPECT_GT(p->particleCount(), 0);
    run(6);  // 1.1 s: emission is over, the last particles still live
    EXPECT_FALSE(p->isEmitting());
    EXPECT_TRUE(p->isPlaying());
    run(5);  // 1.6 s: all dead
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->gameObject().activeSelf());

    // Shown again, it plays again.
    p->gameObject().setActive(true);
    EXPECT_TRUE(p->isPlaying());
}

TEST_F(ParticleTest, ALoopPlaysUntilStoppedAndStoppingLetsParticlesDie) {
    ParticleSystem* p = make(true, 1.0f, 0.5f, 20.0f);
    int stopped = 0;
    p->stopAction = ParticleStopAction::Callback;
    p->onStopped.subscribe([&] { ++stopped; });
    p->gameObject().setActive(true);
    run(50);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_NEAR(p->particleCount(), 10, 2);  // rate × lifetime
    p->stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(p->isAlive());
    run(6);
    EXPECT_FALSE(p->isAlive());
    EXPECT_EQ(stopped, 1);

    // Clearing on stop ends it at once; emit works while stopped.
    p->play();
    run(3);
    p->stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(p->particleCount(), 0);
    p->emit(4);
    EXPECT_EQ(p->particleCount(), 4);
}

TEST_F(ParticleTest, BurstsAndChildren) {
    ParticleSystem* parent = make(false, 2.0f, 1.0f, 0.0f);
    parent->bursts = {{0.0f, 5}, {1.5f, 3}, {2.5f, 100}};  // the last is past the end
    parent->playOnAwake = false;
    auto* child =
        fx.engine().createObject("Sparks", &parent->gameObject())->addComponent<ParticleSystem>();
    child->playOnAwake = false;
    parent->gameObject().setActive(true);
    EXPECT_FALSE(parent->isPlaying());
    parent->play();
    EXPECT_TRUE(child->isPlaying());
    run(1);
    EXPECT_EQ(parent->particleCount(), 5);
    run(15);  // 1.6 s: the first five died at 1.0, three more at 1.5
    EXPECT_EQ(parent->particleCount(), 3);
    run(20);
    EXPECT_FALSE(parent->isPlaying());
    parent->stop(false);
    EXPECT_TRUE(child->isPlaying());
}

}  // namespace
