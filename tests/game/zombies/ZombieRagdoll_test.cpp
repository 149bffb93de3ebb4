// Pooled ragdolls: frozen until handed out, thrown backwards and upwards with a random
// sideways part, frozen again after their time where they lie and still shown, restarted
// from the template pose when reused, and dressed in a zombie's materials.

#include <gtest/gtest.h>

#include <cmath>

#include "game/zombies/ZombieRagdoll.h"
#include "game/zombies/zombieNetworkManager.h"
#include "platform/core/engine.h"
#include "platform/media/material.h"
#include "tests/game/world/particle_test_support.h"
#include "tests/support/harness.h"

namespace {

class RagdollTest : public ::testing::Test {
  protected:
    RagdollTest() { fx.engine().registerPrefab("Ragdoll", particle_test::buildRagdoll); }
    ZombieRagdoll* make(glm::vec3 at = {0, 0, 0}) {
        plat::GameObject* o = fx.engine().instantiate("Ragdoll", at);
        return o->getComponent<ZombieRagdoll>();
    }
    static bool frozen(const ZombieRagdoll& r) {
        for (size_t i = 0; i < r.bodyParts.size(); ++i) {
            if (r.bodyParts[i]->enabled() || !r.bodies[i]->isKinematic() ||
                r.bodies[i]->useGravity())
                return false;
        }
        return true;
    }
    static bool simulating(const ZombieRagdoll& r) {
        for (size_t i = 0; i < r.bodyParts.size(); ++i) {
            if (!r.bodyParts[i]->enabled() || r.bodies[i]->isKinematic() ||
                !r.bodies[i]->useGravity())
                return false;
        }
        return true;
    }
    // The pushed part's velocity over the first physics step.
    glm::vec3 pushOf(ZombieRagdoll& r) { return r.forceApplyBodyPart->velocity(); }

    test::DeviceFixture fx{3};
};

TEST_F(RagdollTest, APushedBodyFallsBackwardsAndUpThenFreezesWhereItLiesStillShown) {
    ZombieRagdoll* r = make();
    ASSERT_EQ(r->bodies.size(), 2u);
    EXPECT_FALSE(r->active);
    EXPECT_TRUE(frozen(*r));

    // Turned to face +x: backwards is -x.
    r->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    r->EnableRagdoll();
    EXPECT_TRUE(r->active);
    EXPECT_TRUE(simulating(*r));
    fx.steps(2);  // one physics step
    glm::vec3 v = pushOf(*r);
    // 1000 N on 10 kg for 0.02 s: 2 m/s backwards, 1 m/s up (less a step of gravity).
    EXPECT_NEAR(v.x, -2.0f, 0.05f);
    EXPECT_GT(v.y, 0.5f);
    EXPECT_LE(std::abs(v.z), 2.0f + 0.05f);

    fx.steps(50);  // 0.87 s of 1 s
    EXPECT_TRUE(r->active);
    fx.steps(10);
    EXPECT_FALSE(r->active);
    EXPECT_TRUE(frozen(*r));
    const glm::vec3 lies = r->bodyParts[1]->transform().position();
    fx.steps(30);
    EXPECT_EQ(r->bodyParts[1]->transform().position(), lies);
    EXPECT_TRUE(r->gameObject().activeSelf());
}

TEST_F(RagdollTest, AReusedRagdollRestartsFromItsTemplatePoseWithAFreshTimer) {
    ZombieRagdoll* r = make({5, 0, 0});
    const glm::vec3 start = r->bodyParts[1]->transform().localPosition();
    r->EnableRagdoll();
    fx.steps(30);
    EXPECT_NE(r->bodyParts[1]->transform().localPosition(), start);
    EXPECT_GT(r->activeTimer, 0.4f);
    r->EnableRagdoll();  // handed out again while still falling
    EXPECT_EQ(r->bodyParts[1]->transform().localPosition(), start);
    EXPECT_FLOAT_EQ(r->activeTimer, 0.0f);
    EXPECT_TRUE(r->active);
    // The fresh push alone: 2 m/s backwards, nothing of the first fall.
    fx.steps(2);
    EXPECT_NEAR(pushOf(*r).z, -2.0f, 0.05f);
}

TEST_F(RagdollTest, WithNoFreezeTimeTheBodyFreezesOnTheFirstFrame) {
    ZombieRagdoll* r = make();
    r->freezeTime = 0.0f;
    r->EnableRagdoll();
    EXPECT_TRUE(simulating(*r));
    fx.step();
    EXPECT_FALSE(r->active);
    EXPECT_TRUE(frozen(*r));
}

TEST_F(RagdollTest, RagdollsTakenInOneFrameGetTheirOwnSidewaysPush) {
    ZombieRagdoll* a = make({-5, 0, 0});
    ZombieRagdoll* b = make({5, 0, 0});
    a->EnableRagdoll();
    b->EnableRagdoll();
    fx.steps(2);
    // Facing +z: sideways is x, up to the push's backward size.
    const float ax = pushOf(*a).x, bx = pushOf(*b).x;
    EXPECT_LE(std::abs(ax), 2.05f);
    EXPECT_LE(std::abs(bx), 2.05f);
    EXPECT_GT(std::abs(ax - bx), 1e-3f);
}

TEST_F(RagdollTest, SetAttireCopiesTheZombiesOwnMaterials) {
    ZombieRagdoll* r = make();
    plat::GameObject* zombie = fx.engine().createObject("Zombie");
    auto* skin =
        fx.engine().createObject("Model", zombie)->addComponent<plat::media::SkinnedMeshRenderer>();
    auto a = std::make_shared<plat::media::Material>("Skin");
    auto b = std::make_shared<plat::media::Material>("Hoodie");
    skin->setSharedMaterials({a, b});
    auto* identity = zombie->addComponent<zombieNetworkManager>();
    identity->rend = skin;
    r->SetAttire(identity);
    EXPECT_EQ(r->rend->sharedMaterials(), (std::vector<plat::media::MaterialPtr>{a, b}));
    // A later change of the zombie's list does not reach the ragdoll.
    skin->setSharedMaterials({b});
    EXPECT_EQ(r->rend->materialCount(), 2);
    r->SetAttire(nullptr);  // logged, nothing changes
    EXPECT_EQ(r->rend->materialCount(), 2);
}

TEST_F(RagdollTest, ABodyPartWithoutARigidBodyIsLeftOut) {
    fx.engine().registerPrefab("Broken", [](plat::GameObject& root) {
        particle_test::buildRagdoll(root);
        auto* ragdoll = root.getComponent<ZombieRagdoll>();
        plat::GameObject* loose = root.engine().createObject("Loose", &root);
        ragdoll->bodyParts.emplace_back(loose->addComponent<plat::phys::BoxCollider>());
    });
    auto* r = fx.engine().instantiate("Broken")->getComponent<ZombieRagdoll>();
    ASSERT_EQ(r->bodies.size(), 3u);
    EXPECT_EQ(r->bodies[2], nullptr);
    EXPECT_TRUE(fx.device().log().contains("without a rigid body"));
    r->EnableRagdoll();
    fx.steps(2);
    EXPECT_TRUE(r->active);
    EXPECT_FALSE(fx.device().log().contains("exception"));
}

}  // namespace
