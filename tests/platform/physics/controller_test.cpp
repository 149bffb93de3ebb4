#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/physics/scene.h"

namespace physics_test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Ground with top at y 0 and a character standing on it, moved each frame by `step`
// (per second) plus a little gravity, as a movement controller would.
class Walker : public Scene {
  public:
    Walker() {
        ground = box("Ground", {0, -0.5f, 0}, {60, 1, 60}, kGroundLayer);
        body = object("Player", {0, 0, 0});
        cc = body->addComponent<CharacterController>();
        cc->onColliderHit.subscribe([this](const ControllerColliderHit& h) { hits.push_back(h); });
        auto* driver = body->addComponent<Driver>();
        driver->onUpdate = [this] {
            if (cc->enabled()) cc->move((velocity + glm::vec3(0, -2, 0)) * plat::Time::deltaTime());
        };
    }
    void walk(const glm::vec3& v, float seconds) {
        velocity = v;
        steps(static_cast<int>(std::lround(seconds / kDt)), kDt);
    }
    glm::vec3 pos() { return body->transform().position(); }
    int hitsOn(const Collider* c) const {
        int n = 0;
        for (auto& h : hits)
            n += h.collider == c;
        return n;
    }

    BoxCollider* ground;
    GameObject* body;
    CharacterController* cc;
    glm::vec3 velocity{0.0f};
    std::vector<ControllerColliderHit> hits;
};

TEST(PhysicsController, DefaultsAndStandingOnTheGround) {
    Walker w;
    EXPECT_FLOAT_EQ(w.cc->height(), 2.0f);
    EXPECT_FLOAT_EQ(w.cc->radius(), 0.5f);
    EXPECT_FLOAT_EQ(w.cc->stepOffset(), 0.3f);
    EXPECT_FLOAT_EQ(w.cc->slopeLimit(), 45.0f);
    w.walk({0, 0, 0}, 0.5f);
    EXPECT_TRUE(w.cc->isGrounded());
    EXPECT_NEAR(w.pos().y, 0.0f, w.cc->skinWidth() + 1e-3f);
    EXPECT_NEAR(glm::length(w.cc->velocity()), 0.0f, 1e-3f);
    // The capsule is a collider of its own object: bottom at the origin, 2 high.
    RaycastHit hit;
    ASSERT_TRUE(w.world().raycast({3, 1.9f, 0}, {-1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, w.cc);
    EXPECT_FALSE(w.world().raycast({3, w.pos().y + 2.05f, 0}, {-1, 0, 0}, 5.0f));
}

TEST(PhysicsController, VelocityIsTheLastDisplacementOverTheFrameTime) {
    Walker w;
    w.walk({3, 0, 0}, 0.5f);
    EXPECT_NEAR(w.cc->velocity().x, 3.0f, 1e-3f);
    EXPECT_NEAR(w.pos().x, 1.5f, 0.06f);
    EXPECT_TRUE(w.cc->isGrounded());
}

TEST(PhysicsController, ClimbsAStepAndIsStoppedByAWallAboveTheStepOffset) {
    Walker w;
    auto* step = w.box("Step", {3, 0.125f, 0}, {2, 0.25f, 4}, kPropLayer);  // top at 0.25
    w.box("Wall", {8, 0.5f, 0}, {2, 1.0f, 4}, kPropLayer);                  // 1 high
    w.walk({3, 0, 0}, 1.0f);
    // On the step.
    EXPECT_GT(w.pos().x, 2.5f);
    EXPECT_LT(w.pos().x, 4.0f);
    EXPECT_NEAR(w.pos().y, 0.25f, w.cc->skinWidth() + 1e-3f);
    EXPECT_TRUE(w.cc->isGrounded());
    EXPECT_GE(w.hitsOn(step), 1);
    // Down again and on to the wall, which stops it at its face.
    w.walk({3, 0, 0}, 3.0f);
    EXPECT_NEAR(w.pos().x, 7.0f - 0.5f, w.cc->skinWidth() + 0.02f);
    EXPECT_NEAR(w.pos().y, 0.0f, w.cc->skinWidth() + 1e-3f);
    EXPECT_TRUE(w.cc->collisionFlags() & kCollidedSides);
    EXPECT_NEAR(w.cc->velocity().x, 0.0f, 0.05f);
}

TEST(PhysicsController, SlidesAlongAWallItMeetsAtAnAngle) {
    Walker w;
    auto* wall = w.box("Wall", {2, 1, 0}, {1, 2, 40}, kPropLayer);  // face at x 1.5
    w.walk({2, 0, 2}, 2.0f);
    EXPECT_NEAR(w.pos().x, 1.5f - 0.5f, w.cc->skinWidth() + 0.02f);
    // Blocked across, it keeps the part along the wall: 2 units a second for 2 seconds.
    EXPECT_NEAR(w.pos().z, 4.0f, 0.1f);
    EXPECT_NEAR(w.cc->velocity().z, 2.0f, 0.05f);
    EXPECT_GT(w.hitsOn(wall), 0);
}

TEST(PhysicsController, WalksUpAGentleSlopeButNotASteepOne) {
    Walker w;
    // Ramps rising along +x from x 2: 20 degrees, and a 60 degree one further along -x.
    auto ramp = [&](const char* name, float degrees, float x0, float dir) {
        auto m = std::make_shared<TriangleMesh>();
        float len = 6, rise = len * std::tan(glm::radians(degrees));
        float x1 = x0 + dir * len;
        m->vertices = {{x0, 0, -3}, {x0, 0, 3}, {x1, rise, -3}, {x1, rise, 3}};
        m->indices = dir > 0 ? std::vector<uint32_t>{0, 1, 2, 2, 1, 3}
                             : std::vector<uint32_t>{0, 2, 1, 2, 3, 1};
        auto* mc = w.object(name, {0, 0, 0}, kGroundLayer)->addComponent<MeshCollider>();
        mc->setMesh(m);
        return mc;
    };
    ramp("Gentle", 20, 2, 1);
    ramp("Steep", 60, -2, -1);
    w.walk({2, 0, 0}, 3.0f);
    EXPECT_GT(w.pos().x, 4.0f);
    EXPECT_NEAR(w.pos().y, (w.pos().x - 2.0f) * std::tan(glm::radians(20.0f)), 0.15f);
    EXPECT_TRUE(w.cc->isGrounded());

    w.body->transform().setPosition({0, 0, 0});
    w.walk({-2, 0, 0}, 3.0f);
    EXPECT_GT(w.pos().x, -2.6f);
    EXPECT_LT(w.pos().y, 0.4f);
}

TEST(PhysicsController, FallsAndLandsOnTerrain) {
    Walker w;
    w.ground->gameObject().setActive(false);
    TerrainCollider* t = w.terrain({-50, 0, -50}, 100, 51, [](float x, float z) {
        return 3.0f + 2.0f * std::sin(x * 0.1f) + std::cos(z * 0.07f);
    });
    w.body->transform().setPosition({4, 20, -3});
    // Gravity builds up like the game's movement.
    float vy = 0;
    w.body->getComponent<Driver>()->onUpdate = [&] {
        vy -= 15.0f * plat::Time::deltaTime();
        w.cc->move(glm::vec3(0, vy, 0) * plat::Time::deltaTime());
        if (w.cc->isGrounded()) vy = -2.0f;
    };
    w.steps(120, kDt);
    EXPECT_TRUE(w.cc->isGrounded());
    EXPECT_NEAR(w.pos().y, t->sampleHeight(w.pos()), w.cc->skinWidth() + 0.05f);
    EXPECT_NEAR(w.pos().x, 4.0f, 0.05f);
    EXPECT_NEAR(w.pos().z, -3.0f, 0.05f);
    EXPECT_GE(w.hitsOn(t), 1);
}

TEST(PhysicsController, TeleportWhileDisabledIsNotSwept) {
    Walker w;
    auto* wall = w.box("Wall", {3, 1, 0}, {1, 2, 10}, kPropLayer);
    w.walk({0, 0, 0}, 0.2f);
    w.hits.clear();
    // Turned off, moved past the wall, turned on: it stands there, nothing touched.
    w.cc->setEnabled(false);
    EXPECT_FALSE(w.world().raycast({3, 1, -0.0f}, {-1, 0, 0}, 2.0f, layerBit(0)));
    w.body->transform().setPosition({6, 0, 0});
    EXPECT_EQ(w.cc->move({1, 0, 0}), kCollidedNone);  // disabled: no move
    EXPECT_EQ(w.pos().x, 6.0f);
    w.cc->setEnabled(true);
    w.walk({0, 0, 0}, 0.2f);
    EXPECT_NEAR(w.pos().x, 6.0f, 1e-4f);
    EXPECT_EQ(w.hitsOn(wall), 0);
    // Its capsule is found at the new place.
    RaycastHit hit;
    ASSERT_TRUE(w.world().raycast({9, 1, 0}, {-1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, w.cc);
    // Walking back, the wall stops it on its far side.
    w.walk({-3, 0, 0}, 1.5f);
    EXPECT_NEAR(w.pos().x, 3.5f + 0.5f, w.cc->skinWidth() + 0.02f);
}

TEST(PhysicsController, ReportsEachColliderTouchedWithItsBodyLayerAndDirection) {
    Walker w;
    GameObject* crate = w.object("Crate", {2, 0.5f, 0}, kPropLayer);
    auto* crateBox = crate->addComponent<BoxCollider>();
    auto* crateBody = crate->addComponent<RigidBody>();
    crateBody->setMass(50.0f);
    auto* post = w.box("Post", {-2, 1, 0}, {1, 2, 1}, kZombieLayer);
    GameObject* lift = w.object("Lift", {0, 0.5f, 2}, kPropLayer);
    auto* liftBox = lift->addComponent<BoxCollider>();
    lift->addComponent<RigidBody>()->setKinematic(true);

    w.walk({2, 0, 0}, 0.6f);
    ASSERT_GE(w.hitsOn(crateBox), 1);
    const ControllerColliderHit* h = nullptr;
    for (auto& x : w.hits) {
        if (x.collider == crateBox) h = &x;
    }
    EXPECT_EQ(h->rigidBody, crateBody);
    EXPECT_FALSE(h->kinematic);
    EXPECT_EQ(h->layer, kPropLayer);
    EXPECT_EQ(h->gameObject(), crate);
    // Met while sliding across: the horizontal walking direction, not the gravity part.
    EXPECT_NEAR(h->moveDirection.x, 1.0f, 1e-4f);
    EXPECT_NEAR(h->moveDirection.y, 0.0f, 1e-4f);
    EXPECT_GT(h->moveLength, 0.0f);
    EXPECT_LT(h->normal.x, -0.9f);

    // The ground underfoot is met going down.
    bool sawGround = false;
    for (auto& x : w.hits) {
        if (x.collider == w.ground) {
            sawGround = true;
            EXPECT_EQ(x.moveDirection, glm::vec3(0, -1, 0));
        }
    }
    EXPECT_TRUE(sawGround);

    // Once a move per collider, however many sweeps met it.
    w.hits.clear();
    w.walk({2, 0, 0}, kDt);
    EXPECT_EQ(w.hitsOn(crateBox), 1);

    w.hits.clear();
    w.body->transform().setPosition({0, 0, 0});
    w.walk({-2, 0, 0}, 1.0f);
    ASSERT_GE(w.hitsOn(post), 1);
    for (auto& x : w.hits) {
        if (x.collider == post) {
            EXPECT_EQ(x.rigidBody, nullptr);
        }
    }

    w.hits.clear();
    w.body->transform().setPosition({0, 0, 0});
    w.walk({0, 0, 2}, 1.0f);
    bool sawLift = false;
    for (auto& x : w.hits) {
        if (x.collider == liftBox) {
            sawLift = true;
            EXPECT_TRUE(x.kinematic);
        }
    }
    EXPECT_TRUE(sawLift);

    // A handler that throws is logged, and the move still happened.
    w.cc->onColliderHit.subscribe(
        [](const ControllerColliderHit&) { throw std::runtime_error("boom"); });
    w.walk({0, 0, 2}, kDt);
    EXPECT_TRUE(w.device().log().contains("boom"));
}

TEST(PhysicsController, RecoversWhenSomethingOverlapsIt) {
    Walker w;
    w.walk({0, 0, 0}, 0.1f);
    // A box appears half over the capsule: the next move pushes the capsule out.
    w.box("Crate", {0.7f, 1, 0}, {1, 2, 1}, kPropLayer);
    w.walk({0, 0, 0}, 0.1f);
    EXPECT_LE(w.pos().x, 0.2f - 0.5f + 0.02f);
    EXPECT_NEAR(w.pos().y, 0.0f, w.cc->skinWidth() + 0.02f);
}

}  // namespace
}  // namespace physics_test
