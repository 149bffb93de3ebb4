// The low-health loop: on with its filter at 30 health or less, off above, its loudness
// target growing as health falls and eased toward slowly; the body's health drives it.

#include <gtest/gtest.h>

#include "game/player/LowHealthSFX.h"
#include "tests/game/player/PlayerController_scene.h"
#include "tests/support/harness.h"

namespace {

struct LowHealthLoop : ::testing::Test {
    test::DeviceFixture fx;
    plat::media::AudioSource* source = nullptr;
    plat::media::AudioLowPassFilter* filter = nullptr;
    LowHealthSFX* sfx = nullptr;

    void make(float authoredVolume) {
        plat::GameObject* o = fx.engine().createObject("LowHealth");
        o->setActive(false);  // created once authored
        source = o->addComponent<plat::media::AudioSource>();
        source->setClip(plat::media::makeClip("heartbeat", 1.5f));
        source->setLoop(true);
        source->playOnAwake = false;
        source->setVolume(authoredVolume);
        filter = o->addComponent<plat::media::AudioLowPassFilter>();
        sfx = o->addComponent<LowHealthSFX>();
        sfx->muffleEffect = filter;
        o->setActive(true);
        fx.step();  // start: everything off
    }
};

TEST_F(LowHealthLoop, StartsOffAndFollowsTheThresholdWithItsTarget) {
    make(0.8f);
    EXPECT_NEAR(sfx->volumeOffset, 0.2f, 1e-6f);
    EXPECT_FALSE(sfx->effectOn);
    EXPECT_FALSE(source->enabled());
    EXPECT_FALSE(filter->enabled());
    EXPECT_FALSE(source->isPlaying());

    struct Case {
        int health;
        bool on;
        float target;  // before the offset
    };
    const Case cases[] = {{30, true, 0.05f},
                          {10, true, 1.0f},
                          {0, true, 1.475f},
                          {31, false, 0.0f},
                          {25, true, 0.2875f}};
    for (const Case& c : cases) {
        sfx->EnableEffect(c.health <= 30, c.health);
        EXPECT_EQ(sfx->effectOn, c.on) << c.health;
        EXPECT_EQ(source->enabled(), c.on) << c.health;
        EXPECT_EQ(filter->enabled(), c.on) << c.health;
        EXPECT_EQ(source->isPlaying(), c.on) << c.health;
        if (c.on) {
            EXPECT_NEAR(sfx->targetVolume, c.target - 0.2f, 1e-5f) << c.health;
        }
    }
    // Staying on does not restart the loop.
    source->clearJournal();
    sfx->EnableEffect(true, 20);
    EXPECT_TRUE(source->journal().empty());
}

TEST_F(LowHealthLoop, TheLoudnessEasesSlowlyAndSnapsWhenClose) {
    make(1.0f);
    sfx->EnableEffect(true, 10);  // target 1.0
    fx.step();
    // The gap of 1 closes by 1 x (1/60 x 0.03) a frame.
    EXPECT_NEAR(sfx->currentVolume, 0.0005f, 1e-6f);
    EXPECT_NEAR(source->volume(), sfx->currentVolume, 1e-7f);
    sfx->currentVolume = 0.97f;  // within 0.036 of the target: it snaps
    fx.step();
    EXPECT_FLOAT_EQ(sfx->currentVolume, 1.0f);
    // Off, the volume is left alone.
    sfx->EnableEffect(false, 80);
    sfx->currentVolume = 0.4f;
    fx.step();
    EXPECT_FLOAT_EQ(sfx->currentVolume, 0.4f);
}

class BodyLowHealth : public ::testing::Test {
  protected:
    BodyLowHealth() {
        body_test::prepare(fx.device());
        fx.device().subsystem<plat::net::Client>().setOfflineMode(true);
        EXPECT_TRUE(fx.engine().loadScene("BodyMap"));
    }
    test::DeviceFixture fx;
};

TEST_F(BodyLowHealth, TheBodysHealthSwitchesTheLoopAcrossThirty) {
    PlayerController* p = body_test::spawnBody(fx.device().subsystem<plat::net::Client>());
    ASSERT_NE(p, nullptr);
    fx.step();
    LowHealthSFX* sfx = p->lowHealthSound.get();
    ASSERT_NE(sfx, nullptr);
    ASSERT_TRUE(sfx->loopSource && sfx->muffleEffect);
    EXPECT_EQ(sfx->loopSource->clip()->name, "LowHealthLoop");
    for (int health : {31, 30, 12, 31, 100, 5}) {
        p->setHealth(health);
        bool on = health <= 30;
        EXPECT_EQ(sfx->loopSource->isPlaying(), on) << health;
        EXPECT_EQ(sfx->muffleEffect->enabled(), on) << health;
    }
    // Damage goes through the same setter.
    p->setHealth(100);
    p->takeDamageRpc(80, true);
    EXPECT_TRUE(sfx->loopSource->isPlaying());
    // The death resets health to 100: silence for the respawn.
    p->setHealth(0);
    EXPECT_FALSE(sfx->loopSource->isPlaying());
}

}  // namespace
