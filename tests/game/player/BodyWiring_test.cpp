// The joins between the body, its movement, the touch input and the HUD on one device: the
// movement finds its body and hurts it on hard landings with armour ignored, the head's
// water event reaches the HUD, and the touch input reads the HUD's open-screen flag.

#include <gtest/gtest.h>

#include "game/player/MobileInput.h"
#include "tests/game/player/PlayerController_scene.h"
#include "tests/support/harness.h"

namespace {

class BodyWiring : public ::testing::Test {
  protected:
    explicit BodyWiring(body_test::MapParts parts = {}) {
        body_test::prepare(fx.device(), parts);
        fx.device().subsystem<plat::net::Client>().setOfflineMode(true);
        EXPECT_TRUE(fx.engine().loadScene("BodyMap"));
    }
    PlayerController* spawn(glm::vec3 at) {
        PlayerController* p = body_test::spawnBody(fx.device().subsystem<plat::net::Client>(), at);
        fx.step();
        return p;
    }
    FirstPersonController* movementOf(PlayerController* p) {
        return p->gameObject().getComponentInChildren<FirstPersonController>();
    }
    test::DeviceFixture fx;
};

class BodyWiringWithoutHud : public BodyWiring {
  protected:
    BodyWiringWithoutHud() : BodyWiring(body_test::MapParts{false, true}) {}
};

TEST_F(BodyWiring, HardLandingsHurtTheBodyThroughItsDamageWithArmourIgnored) {
    struct Case {
        float height;
        bool hurt;
    };
    // The authored threshold is 4 and bones break from 10: 3 is safe, 8 hurts.
    for (Case c : {Case{3.0f, false}, Case{8.0f, true}}) {
        PlayerController* p = spawn({0, c.height, 0});
        ASSERT_NE(p, nullptr);
        FirstPersonController* movement = movementOf(p);
        ASSERT_NE(movement, nullptr);
        EXPECT_EQ(movement->playerController.get(), p);
        p->SetArmor(100);  // would halve the damage if it counted
        float lowest = c.height;
        for (int i = 0; i < 180; ++i) {
            fx.step();
            lowest = std::min(lowest, p->transform().position().y);
        }
        int expected = c.hurt ? 100 - FirstPersonController::FallDamage(c.height - lowest) : 100;
        EXPECT_EQ(p->health, expected) << c.height;
        if (c.hurt) {
            EXPECT_LT(p->health, 100 - 20);
        }
        fx.engine().destroy(&p->gameObject());
        fx.step();
    }
}

TEST_F(BodyWiring, TheHeadsWaterEventReachesTheHud) {
    PlayerController* p = spawn({0, 0.05f, 0});
    ASSERT_NE(p, nullptr);
    // The HUD's underwater effect, beside the swim sounds and the water particles.
    EXPECT_EQ(movementOf(p)->OnHeadUnderwater.size(), 3u);
}

TEST_F(BodyWiringWithoutHud, WithoutAHudTheHeadsWaterEventHasNoListener) {
    PlayerController* p = spawn({0, 0.05f, 0});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(movementOf(p)->OnHeadUnderwater.size(), 2u);  // the swim sounds and particles
}

TEST_F(BodyWiring, TouchInputFollowsTheHudsOpenScreens) {
    PlayerCanvas* hud = PlayerCanvas::instance.get().get();
    ASSERT_NE(hud, nullptr);
    fx.step();  // the registry exists from the HUD's start on
    EXPECT_FALSE(MobileInput::uiModeActive());
    hud->AddActiveScreen("inventory");
    EXPECT_TRUE(MobileInput::uiModeActive());
    MobileInput::SetButton(MobileInput::jumpInput.get(), true);
    EXPECT_FALSE(MobileInput::jumpInput.get());  // a press under an open screen is dropped
    hud->RemoveActiveScreen("inventory");
    EXPECT_FALSE(MobileInput::uiModeActive());
    MobileInput::SetButton(MobileInput::jumpInput.get(), true);
    EXPECT_TRUE(MobileInput::jumpInput.get());
}

}  // namespace
