// The owner's breath: a point lost per loss interval with the head under water, a point
// regained per gain interval above it, and drowning damage at zero that ignores armour and
// never travels.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/player/PlayerController_scene.h"
#include "tests/support/harness.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class Breath : public ::testing::Test {
  protected:
    Breath() {
        body_test::prepare(fx.device());
        fx.device().subsystem<plat::net::Client>().setOfflineMode(true);
        EXPECT_TRUE(fx.engine().loadScene("BodyMap"));
        p = body_test::spawnBody(fx.device().subsystem<plat::net::Client>(), {0, 0.05f, 0});
        fx.steps(5);
        if (p) oxygen = p->getComponent<OxygenHandler>();
        if (oxygen) {
            oxygen->oxygenLossInterval = 1.0f;
            oxygen->oxygenGainInterval = 0.5f;
            oxygen->oxygenDamageInterval = 3.0f;
            oxygen->oxygenDamage = 10.9f;  // its whole part, 10
        }
    }
    // The sea rises over the head, or sinks below the feet.
    void head(bool under) {
        p->fpsControllerComponent->oceanHeight = under ? 5.0f : -5.0f;
        fx.step(kDt);
    }
    void run(float seconds) { fx.steps(static_cast<int>(std::lround(seconds / kDt)), kDt); }

    test::DeviceFixture fx;
    PlayerController* p = nullptr;
    OxygenHandler* oxygen = nullptr;
};

TEST_F(Breath, DrainsUnderWaterAndHurtsAtZeroIgnoringArmour) {
    ASSERT_NE(oxygen, nullptr);
    EXPECT_EQ(oxygen->player.get(), p);
    EXPECT_EQ(oxygen->fpsController.get(), p->fpsControllerComponent.get());
    EXPECT_FLOAT_EQ(oxygen->oxygen, 100.0f);
    p->SetArmor(100);  // would halve the damage if it counted
    head(true);
    EXPECT_TRUE(oxygen->headUnderwater);
    run(0.95f);
    EXPECT_FLOAT_EQ(oxygen->oxygen, 100.0f);
    run(0.1f);
    EXPECT_FLOAT_EQ(oxygen->oxygen, 99.0f);
    // About a hundred seconds in all (a step waits for the frame that reaches its interval).
    float seconds = 1.05f;
    while (oxygen->oxygen > 0.0f && seconds < 110.0f) {
        fx.step(kDt);
        seconds += kDt;
    }
    EXPECT_NEAR(seconds, 100.0f, 2.0f);
    EXPECT_EQ(p->health, 100);
    run(3.05f);
    EXPECT_EQ(p->health, 90);
    EXPECT_TRUE(body_test::callsOf(&p->gameObject()).empty());  // never sent
    run(3.0f);
    EXPECT_EQ(p->health, 80);
}

TEST_F(Breath, RefillsAboveWaterAndNeverDrainsThere) {
    ASSERT_NE(oxygen, nullptr);
    head(true);
    oxygen->SetOxygen(40.0f);
    head(false);
    EXPECT_FALSE(oxygen->headUnderwater);
    for (float loss : {0.1f, 100.0f}) {  // whatever the loss interval
        oxygen->oxygenLossInterval = loss;
        float before = oxygen->oxygen;
        run(2.02f);
        EXPECT_FLOAT_EQ(oxygen->oxygen, before + 4.0f) << loss;
    }
    oxygen->SetOxygen(0.0f);
    run(10.0f);  // empty above water: no damage
    EXPECT_EQ(p->health, 100);
    run(60.0f);
    EXPECT_FLOAT_EQ(oxygen->oxygen, 100.0f);
    float timer = oxygen->oxygenTimer;
    run(5.0f);  // full and above water: the meter rests
    EXPECT_FLOAT_EQ(oxygen->oxygenTimer, timer);
}

TEST_F(Breath, SetOxygenClampsToTheMeter) {
    ASSERT_NE(oxygen, nullptr);
    struct Case {
        float value, stored;
    };
    for (Case c : {Case{150, 100}, Case{-3, 0}, Case{57.9f, 57.9f}, Case{NAN, 57.9f}}) {
        oxygen->SetOxygen(c.value);
        EXPECT_FLOAT_EQ(oxygen->oxygen, c.stored) << c.value;
    }
}

}  // namespace
