// The water particles around the owner: ripples while swimming at the surface, particles
// around the camera under it; a body whose particle objects are missing drops its particles.

#include <gtest/gtest.h>

#include "tests/game/player/PlayerController_scene.h"
#include "tests/support/harness.h"

namespace {

class BodyParticles : public ::testing::Test {
  protected:
    BodyParticles() {
        body_test::prepare(fx.device());
        fx.device().subsystem<plat::net::Client>().setOfflineMode(true);
        EXPECT_TRUE(fx.engine().loadScene("BodyMap"));
    }
    PlayerController* spawn() {
        PlayerController* p = body_test::spawnBody(fx.device().subsystem<plat::net::Client>());
        fx.step();
        return p;
    }
    test::DeviceFixture fx;
};

TEST_F(BodyParticles, RipplesAtTheSurfaceParticlesBelowIt) {
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    auto* particles = p->gameObject().getComponentInChildren<PlayerParticles>();
    ASSERT_NE(particles, nullptr);
    plat::GameObject& circles = *particles->waterCircles;
    plat::GameObject& under = *particles->underwaterEffects;
    FirstPersonController& movement = *p->fpsControllerComponent;
    EXPECT_FALSE(circles.activeSelf());
    EXPECT_FALSE(under.activeSelf());

    struct Step {
        const char* what;
        bool body;  // a body event, else a head event
        bool value;
        bool circles, under;
    };
    const Step steps[] = {
        {"swim at the surface", true, true, true, false},
        {"dive", false, true, false, true},
        {"surface while swimming", false, false, true, false},
        {"leave the water", true, false, false, false},
        // A head that surfaces on land (a wave over a wading body) leaves the ripples off.
        {"head under on land", false, true, false, true},
        {"head out on land", false, false, false, false},
    };
    for (const Step& s : steps) {
        if (s.body) {
            FirstPersonController::swimming = s.value;
            movement.OnBodyUnderwater(s.value);
        } else {
            movement.OnHeadUnderwater(s.value);
        }
        EXPECT_EQ(circles.activeSelf(), s.circles) << s.what;
        EXPECT_EQ(under.activeSelf(), s.under) << s.what;
    }
}

TEST_F(BodyParticles, WithoutItsParticleObjectsTheParticlesGoAndPlayGoesOn) {
    fx.engine().beforeWake = [](plat::GameObject& root) {
        if (root.name() != "Player") return;
        root.findChild("Particles")->getComponent<PlayerParticles>()->underwaterEffects = nullptr;
    };
    PlayerController* p = spawn();
    ASSERT_NE(p, nullptr);
    fx.step();
    EXPECT_EQ(p->gameObject().findChild("Particles"), nullptr);
    EXPECT_TRUE(fx.device().log().contains("The particles are removed"));
    p->fpsControllerComponent->OnHeadUnderwater(true);  // nobody left to fail
    EXPECT_TRUE(p->alive);
}

}  // namespace
