// The view's kick on a shot: the bounds of the random pitch and yaw, the view moving with
// the kick and settling back, and a disabled component holding still.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/items/Recoil.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "tests/support/harness.h"

namespace {

// Signed degrees in (-180, 180] of an Euler angle read back in [0, 360).
float signedAngle(float degrees) {
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

class RecoilTest : public ::testing::Test {
  protected:
    RecoilTest() {
        body = fx.engine().createObject("Body");
        camera = fx.engine().createObject("Camera", body);
        kick = body->addComponent<Recoil>();
        kick->recoilTarget = camera;
        kick->playerBody = body;
        fx.step(kDt);
    }
    float pitch() { return signedAngle(camera->transform().localEulerAngles().x); }
    float yaw() { return signedAngle(body->transform().eulerAngles().y); }

    static constexpr float kDt = 1.0f / 60.0f;
    test::DeviceFixture fx;
    plat::GameObject* body = nullptr;
    plat::GameObject* camera = nullptr;
    Recoil* kick = nullptr;
};

TEST_F(RecoilTest, AKickStaysWithinItsPitchAndYawBounds) {
    struct Case {
        glm::vec3 recoil;
        float multiplier;
        float pitchMin, pitchMax, yawHalf;
    };
    const Case cases[] = {
        {{2, 1, 0}, 1.0f, 0, 2, 0.5f},
        {{2, 1, 0}, 2.5f, 0, 5, 0.5f},    // the multiplier scales the pitch only
        {{-3, 4, 0}, 1.0f, -3, 0, 2.0f},  // an upward kick
        {{2, 1, 0}, 0.0f, 0, 0, 0.5f},    // no pitch, the yaw all the same
    };
    plat::DeviceScope scope(fx.device());
    for (const Case& c : cases) {
        kick->recoil = c.recoil;
        float widestYaw = 0.0f, widestPitch = 0.0f;
        for (int i = 0; i < 200; ++i) {
            kick->ResetRecoil();
            kick->AddRecoil(c.multiplier);
            glm::vec3 k = kick->targetRotation;
            EXPECT_EQ(kick->returnOffset, k);
            EXPECT_GE(k.x, c.pitchMin);
            EXPECT_LE(k.x, c.pitchMax);
            EXPECT_LE(std::abs(k.y), c.yawHalf);
            EXPECT_EQ(k.z, 0.0f);
            widestYaw = std::max(widestYaw, std::abs(k.y));
            widestPitch = std::max(widestPitch, std::abs(k.x));
        }
        EXPECT_GT(widestYaw, c.yawHalf * 0.8f);
        EXPECT_GE(widestPitch, std::max(std::abs(c.pitchMin), c.pitchMax) * 0.8f);
    }
    // Kicks add up until they return.
    kick->recoil = glm::vec3(2, 0, 0);
    kick->ResetRecoil();
    kick->AddRecoil(1.0f);
    float first = kick->returnOffset.x;
    kick->AddRecoil(1.0f);
    EXPECT_GE(kick->returnOffset.x, first);
}

TEST_F(RecoilTest, TheViewMovesWithTheKickAndSettlesBack) {
    kick->recoil = glm::vec3(-4, 0, 0);
    kick->snappiness = 6.0f;
    kick->returnSpeed = 2.0f;
    {
        plat::DeviceScope scope(fx.device());
        kick->AddRecoil(1.0f);
    }
    float kickPitch = kick->targetRotation.x;
    ASSERT_LT(kickPitch, -0.5f);
    float peak = 0.0f;
    for (int f = 0; f < 60 * 8; ++f) {
        fx.step(kDt);
        peak = std::min(peak, pitch());
    }
    // Up with the kick (each frame adds the applied rotation), then part of the way back as
    // the target swings past zero.
    EXPECT_LT(peak, kickPitch * 3.0f);
    EXPECT_LT(pitch(), 0.0f);
    EXPECT_GT(pitch(), peak * 0.8f);
    EXPECT_LT(glm::length(kick->currentRotation), 1e-3f);
    EXPECT_LT(glm::length(kick->returnOffset), 1e-3f);
    EXPECT_NEAR(yaw(), 0.0f, 1e-4f);
}

TEST_F(RecoilTest, TheYawTurnsTheBodyAndADisabledKickHoldsStill) {
    kick->recoil = glm::vec3(0, 6, 0);
    {
        plat::DeviceScope scope(fx.device());
        kick->AddRecoil(1.0f);
    }
    kick->setEnabled(false);
    for (int f = 0; f < 30; ++f)
        fx.step(kDt);
    EXPECT_EQ(yaw(), 0.0f);
    EXPECT_EQ(kick->currentRotation, glm::vec3(0.0f));

    kick->setEnabled(true);
    float side = kick->targetRotation.y;
    ASSERT_GT(std::abs(side), 0.05f);
    for (int f = 0; f < 10; ++f)
        fx.step(kDt);
    EXPECT_GT(yaw() * side, 0.0f);  // turned the way of the kick
    EXPECT_NEAR(pitch(), 0.0f, 1e-4f);
}

}  // namespace
