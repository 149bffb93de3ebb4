// The third-person camera on the authored body: the perspective button's switch back and
// forth, the swimming place, the model trailing the body, and the camera pulled in front
// of static scenery.

#include <gtest/gtest.h>

#include <cmath>

#include "game/common/LayerMasks.h"
#include "game/player/MobileInput.h"
#include "game/ui/GameSettings.h"
#include "tests/game/player/PlayerController_scene.h"
#include "tests/support/harness.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class ThirdPerson : public ::testing::Test {
  protected:
    ThirdPerson() {
        body_test::prepare(fx.device());
        fx.device().subsystem<plat::net::Client>().setOfflineMode(true);
        EXPECT_TRUE(fx.engine().loadScene("BodyMap"));
        LayerMasks::staticStuffMask = plat::LayerMask{1u << body_test::kGroundLayer};
        p = body_test::spawnBody(fx.device().subsystem<plat::net::Client>(), {0, 0.05f, 0});
        fx.steps(10);  // started and standing
        persp = p->getComponent<PerspectiveManager>();
        fpsCam = p->gameObject().findChild("FirstPersonCamera");
        tpsCam = p->gameObject().findChild("ThirdPersonPivot/ThirdPersonCamera");
        swimPos = p->gameObject().findChild("ThirdPersonPivot/SwimmingCameraPos");
        gfx = p->gameObject().findChild("Model/Armature");
        if (persp) {
            persp->OnPerspSwitch.subscribe(fx.engine().createObject("Listener"),
                                           [this](int v) { switches.push_back(v); });
        }
    }
    void press() {
        MobileInput::SetButton(MobileInput::perspectiveInput.get(), true);
        fx.step(kDt);
    }
    TPSCameraScript* script() { return tpsCam->getComponent<TPSCameraScript>(); }
    void swim(bool in) {
        FirstPersonController::swimming = in;
        p->fpsControllerComponent->OnBodyUnderwater(in);
    }
    glm::vec3 cameraLocal() { return tpsCam->transform().localPosition(); }

    test::DeviceFixture fx;
    PlayerController* p = nullptr;
    PerspectiveManager* persp = nullptr;
    plat::GameObject *fpsCam = nullptr, *tpsCam = nullptr, *swimPos = nullptr, *gfx = nullptr;
    std::vector<int> switches;
};

const glm::vec3 kAuthoredCam{0.6f, 0.45f, -3.2f};

TEST_F(ThirdPerson, TheButtonSwitchesBackAndForthAndTheModelGetsItsPoseBack) {
    ASSERT_TRUE(persp && fpsCam && tpsCam && gfx);
    EXPECT_EQ(PerspectiveManager::perspective.get(), 1);
    EXPECT_TRUE(fpsCam->activeSelf());
    EXPECT_FALSE(tpsCam->activeSelf());

    press();
    EXPECT_FALSE(MobileInput::perspectiveInput.get());  // read once
    EXPECT_EQ(PerspectiveManager::perspective.get(), 3);
    EXPECT_TRUE(tpsCam->activeSelf());
    EXPECT_FALSE(fpsCam->activeSelf());
    EXPECT_EQ(script()->playerBody.get(), gfx);
    EXPECT_LT(glm::distance(cameraLocal(), kAuthoredCam), 1e-5f);
    EXPECT_LT(glm::distance(script()->localCamPos, kAuthoredCam), 1e-5f);

    // The body turns and moves: the model lags behind it.
    p->SetPosition({2, 0.05f, 0});
    p->transform().setEulerAngles({0, 90, 0});
    fx.step(kDt);
    EXPECT_GT(glm::length(gfx->transform().localPosition()), 0.5f);

    press();
    EXPECT_EQ(PerspectiveManager::perspective.get(), 1);
    EXPECT_TRUE(fpsCam->activeSelf());
    EXPECT_FALSE(tpsCam->activeSelf());
    EXPECT_EQ(gfx->transform().localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(gfx->transform().localRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(switches, (std::vector<int>{3, 1}));
}

TEST_F(ThirdPerson, SwimmingMovesTheCameraOnlyInThirdPerson) {
    ASSERT_TRUE(persp && tpsCam && swimPos);
    glm::vec3 swimming = swimPos->transform().localPosition();
    ASSERT_GT(glm::distance(swimming, kAuthoredCam), 0.5f);

    // In first person the water leaves the third-person camera alone.
    swim(true);
    EXPECT_LT(glm::distance(cameraLocal(), kAuthoredCam), 1e-5f);
    // Switching while swimming uses the swimming place.
    press();
    EXPECT_LT(glm::distance(cameraLocal(), swimming), 1e-5f);
    EXPECT_LT(glm::distance(script()->localCamPos, swimming), 1e-5f);
    fx.step(kDt);                          // its first frame: from now on it listens to the water
    EXPECT_FALSE(script()->isUnderwater);  // the dive came before
    // Leaving the water in third person puts it back; entering again moves it there.
    swim(false);
    EXPECT_LT(glm::distance(cameraLocal(), kAuthoredCam), 1e-5f);
    swim(true);
    EXPECT_LT(glm::distance(cameraLocal(), swimming), 1e-5f);
    EXPECT_TRUE(script()->isUnderwater);
    // Swimming leaves the pivot where it is.
    plat::GameObject* pivot = tpsCam->parent();
    glm::vec3 before = pivot->transform().localPosition();
    pivot->transform().setLocalPosition(before + glm::vec3(0, 0.3f, 0));
    fx.step(kDt);
    EXPECT_LT(glm::distance(pivot->transform().localPosition(), before + glm::vec3(0, 0.3f, 0)),
              1e-5f);
    swim(false);
    fx.step(kDt);
    EXPECT_LT(glm::distance(pivot->transform().localPosition(), before), 1e-4f);
}

TEST_F(ThirdPerson, TheModelClosesAFifthOfTheGapEachFrameAndSnapsWhenClose) {
    ASSERT_NE(persp, nullptr);
    press();
    fx.step(kDt);
    ASSERT_FLOAT_EQ(script()->smoothSpeed, 0.2f);
    glm::vec3 start = gfx->transform().position();
    p->SetPosition(p->transform().position() + glm::vec3(1, 0, 0));
    fx.step(kDt);
    glm::vec3 target = p->gameObject().findChild("Model")->transform().position();
    float gap = target.x - start.x;
    EXPECT_NEAR(gfx->transform().position().x - start.x, 0.2f * gap, 1e-3f);
    // At half the frame rate the share doubles.
    glm::vec3 at = gfx->transform().position();
    fx.step(2 * kDt);
    target = p->gameObject().findChild("Model")->transform().position();
    EXPECT_NEAR(gfx->transform().position().x - at.x, 0.4f * (target.x - at.x), 1e-3f);
    // Within 0.1 (summed over the axes) it snaps onto the target.
    for (int i = 0; i < 40; ++i)
        fx.step(kDt);
    target = p->gameObject().findChild("Model")->transform().position();
    EXPECT_EQ(gfx->transform().position(), target);
}

TEST_F(ThirdPerson, AWallBetweenPivotAndCameraPullsTheCameraInFrontOfIt) {
    ASSERT_NE(persp, nullptr);
    press();
    fx.steps(6, kDt);
    plat::GameObject* pivot = tpsCam->parent();
    glm::vec3 wanted = tpsCam->transform().position();
    glm::vec3 origin = pivot->transform().position();
    ASSERT_LT(wanted.z, -3.0f);

    // A wall whose near face is at z = -1.5, on the static-scenery layers.
    plat::GameObject* wall = fx.engine().createObject("Wall");
    wall->setLayer(body_test::kGroundLayer);
    wall->setStatic(true);
    wall->transform().setPosition({0, 1, -1.6f});
    wall->addComponent<plat::phys::BoxCollider>()->setSize({20, 10, 0.2f});
    fx.steps(3, kDt);  // a check falls within any three frames
    glm::vec3 v = wanted - origin;
    glm::vec3 n = glm::normalize(v);
    glm::vec3 hit = origin + v * (1.5f / -v.z);
    EXPECT_LT(glm::distance(tpsCam->transform().position(), hit - n * 0.25f), 0.02f);

    // Too close to the target: half a unit from it along the same line.
    glm::vec3 target = hit - n * 0.25f + glm::vec3(0, 0, 0.3f);
    script()->UpdateCameraCollision(target);
    EXPECT_LT(glm::distance(tpsCam->transform().position(), target + n * 0.5f), 1e-4f);

    // The wall gone, the camera returns to its place at the next check.
    fx.engine().destroy(wall);
    fx.steps(4, kDt);
    EXPECT_LT(glm::distance(tpsCam->transform().localPosition(), kAuthoredCam), 1e-5f);

    // Scenery off the static layers is ignored.
    plat::GameObject* crate = fx.engine().createObject("Crate");
    crate->setLayer(9);
    crate->transform().setPosition({0, 1, -1.6f});
    crate->addComponent<plat::phys::BoxCollider>()->setSize({20, 10, 0.2f});
    fx.steps(4, kDt);
    EXPECT_LT(glm::distance(tpsCam->transform().localPosition(), kAuthoredCam), 1e-5f);
}

TEST_F(ThirdPerson, TheRayRunsEveryThirdFrameOrEverySeventhInPotatoMode) {
    ASSERT_NE(persp, nullptr);
    GameSettings::potatoMode = true;
    press();
    EXPECT_EQ(script()->collisionCheckInterval, 3);  // decided at its first frame
    fx.step(kDt);
    EXPECT_EQ(script()->collisionCheckInterval, 7);

    // Count the frames on which a pulled-in camera is put back.
    int checks = 0;
    for (int i = 0; i < 70; ++i) {
        tpsCam->transform().setLocalPosition(kAuthoredCam + glm::vec3(0, 0, 1));
        fx.step(kDt);
        if (glm::distance(tpsCam->transform().localPosition(), kAuthoredCam) < 1e-5f) ++checks;
    }
    EXPECT_EQ(checks, 10);
}

TEST_F(ThirdPerson, HidingTheBodyHidesTheModelWithIt) {
    ASSERT_NE(persp, nullptr);
    p->gameObject().setActive(false);
    EXPECT_FALSE(gfx->activeSelf());
    p->gameObject().setActive(true);
    EXPECT_TRUE(gfx->activeSelf());
}

}  // namespace
