// The joins between the body, its movement, the touch input and the HUD on one device: the
// movement finds its body and hurts it on hard landings with armour ignored, the head's
// water event reaches the HUD, and the touch input reads the HUD's open-screen flag.

#include <gtest/gtest.h>

#include "game/player/MobileInput.h"
#include "game/ui/GameSettings.h"
#include "platform/media/animator.h"
#include "platform/media/camera.h"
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

TEST_F(BodyWiring, FallsOfExactlyTheThresholdsAndTheBoneBreaksBeforeTheDamage) {
    // The authored thresholds: damage above 4 units, a broken bone from 10 on.
    struct Case {
        float height;
        bool broken;
        int health;
    };
    const Case cases[] = {{4.0f, false, 100}, {4.5f, false, 87}, {10.0f, true, 70}};
    PlayerController* p = spawn({0, 0.05f, 0});
    ASSERT_NE(p, nullptr);
    FirstPersonController* movement = movementOf(p);
    std::vector<int> healthAtBreak;
    movement->OnBrokenBone.subscribe(fx.engine().createObject("Listener"),
                                     [&] { healthAtBreak.push_back(p->health); });
    fx.steps(30);
    for (const Case& c : cases) {
        p->setHealth(100);
        healthAtBreak.clear();
        ASSERT_TRUE(movement->Grounded);
        // A fall recorded from `height` above the landing spot; the next grounded frame
        // applies it.
        p->SetPosition({0, 0, 0});
        movement->fallStartHeight = c.height;
        fx.step();
        EXPECT_EQ(p->health, c.health) << c.height;
        EXPECT_EQ(healthAtBreak, c.broken ? std::vector<int>{100} : std::vector<int>{}) << c.height;
        fx.steps(10);
    }
}

TEST_F(BodyWiring, TheMovementWritesGroundedAndSwimmingIntoTheBodysAnimator) {
    PlayerController* p = spawn({0, 0.05f, 0});
    ASSERT_NE(p, nullptr);
    FirstPersonController* movement = movementOf(p);
    auto* animator = p->getComponent<plat::media::Animator>();
    ASSERT_NE(animator, nullptr);
    fx.steps(10);
    EXPECT_TRUE(animator->getBool("Grounded"));
    EXPECT_FALSE(animator->getBool("Swimming"));
    // Off a height: airborne, then grounded again.
    p->SetPosition({0, 3, 0});
    fx.step();
    EXPECT_FALSE(movement->Grounded);
    EXPECT_FALSE(animator->getBool("Grounded"));
    for (int i = 0; i < 120 && !movement->Grounded; ++i)
        fx.step();
    EXPECT_TRUE(animator->getBool("Grounded"));
    // Below the sea and out again.
    movement->oceanHeight = 5.0f;
    fx.step();
    EXPECT_TRUE(FirstPersonController::swimming.get());
    EXPECT_TRUE(animator->getBool("Swimming"));
    movement->oceanHeight = -5.0f;
    fx.step();
    EXPECT_FALSE(animator->getBool("Swimming"));
}

TEST_F(BodyWiring, ThePitchLimitsAreTheOnesStandingUpRestores) {
    PlayerController* p = spawn({0, 0.05f, 0});
    ASSERT_NE(p, nullptr);
    FirstPersonController* movement = movementOf(p);
    float up = movement->lookLimitUp, down = movement->lookLimitDown;
    auto* poses = p->getComponent<PoseManager>();
    poses->SetPose(PlayerPose::crouch);
    poses->SetPose(PlayerPose::stand);
    EXPECT_EQ(movement->lookLimitUp, up);
    EXPECT_EQ(movement->lookLimitDown, down);
}

TEST_F(BodyWiring, BothCamerasSeeAsFarAsTheDrawDistanceSetting) {
    GameSettings::drawDistance = 120;  // the prefab authors 350
    PlayerController* p = spawn({0, 0.05f, 0});
    ASSERT_NE(p, nullptr);
    for (const char* path : {"FirstPersonCamera", "ThirdPersonPivot/ThirdPersonCamera"}) {
        plat::GameObject* camera = p->gameObject().findChild(path);
        ASSERT_NE(camera, nullptr) << path;
        EXPECT_FLOAT_EQ(camera->getComponent<plat::media::Camera>()->farClipPlane, 120.0f) << path;
    }
}

TEST_F(BodyWiring, TheHeadsWaterEventReachesTheHud) {
    PlayerController* p = spawn({0, 0.05f, 0});
    ASSERT_NE(p, nullptr);
    // The HUD's underwater effect, beside the oxygen meter, the swim sounds and the water
    // particles.
    EXPECT_EQ(movementOf(p)->OnHeadUnderwater.size(), 4u);
}

TEST_F(BodyWiringWithoutHud, WithoutAHudTheHeadsWaterEventHasNoListener) {
    PlayerController* p = spawn({0, 0.05f, 0});
    ASSERT_NE(p, nullptr);
    // The oxygen meter, the swim sounds and the particles.
    EXPECT_EQ(movementOf(p)->OnHeadUnderwater.size(), 3u);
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
