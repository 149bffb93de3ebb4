#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/physics/scene.h"

namespace physics_test {
namespace {

constexpr float kDt = 1.0f / 50.0f;  // one physics step a frame

GameObject* crate(Scene& s, const char* name, const glm::vec3& pos, float mass = 1.0f) {
    GameObject* o = s.object(name, pos, kPropLayer);
    o->addComponent<BoxCollider>();
    o->addComponent<RigidBody>()->setMass(mass);
    return o;
}

TEST(PhysicsBodies, FallAndComeToRestOnTerrain) {
    Scene s;
    TerrainCollider* t = s.terrain({-20, 0, -20}, 40, 21, [](float x, float z) {
        return 2.0f + 0.05f * (x - 20.0f) + 0.02f * (z - 20.0f);  // a gentle incline
    });
    GameObject* box = crate(s, "Crate", {1, 10, 2});
    GameObject* ball = s.object("Ball", {-4, 8, 0}, kPropLayer);
    ball->addComponent<SphereCollider>()->setRadius(0.5f);
    auto* ballBody = ball->addComponent<RigidBody>();
    s.steps(250, kDt);
    // The box sits on the slope, half its size above the surface under its centre.
    glm::vec3 p = box->transform().position();
    EXPECT_NEAR(p.y, t->sampleHeight(p) + 0.5f, 0.1f);
    EXPECT_TRUE(box->getComponent<RigidBody>()->isSleeping() ||
                glm::length(box->getComponent<RigidBody>()->velocity()) < 0.05f);
    // The ball rolls down the incline but stays on the surface.
    glm::vec3 b = ball->transform().position();
    EXPECT_NEAR(b.y, t->sampleHeight(b) + 0.5f, 0.1f);
    EXPECT_LT(b.x, -4.0f);
    (void)ballBody;
}

TEST(PhysicsBodies, ForcesImpulsesGravityAndFreezing) {
    Scene s;
    s.world().setGravity({0, 0, 0});
    GameObject* a = crate(s, "A", {0, 0, 0}, 2.0f);
    auto* body = a->getComponent<RigidBody>();
    // A force acts for one step: dv = F / m * dt.
    body->addForce({10, 0, 0});
    s.step(kDt);
    EXPECT_NEAR(body->velocity().x, 10.0f / 2.0f * 0.02f, 1e-5f);
    s.step(kDt);
    EXPECT_NEAR(body->velocity().x, 0.1f, 1e-5f);
    // An impulse changes the velocity at once; a velocity change ignores mass.
    body->addForce({0, 0, 4}, ForceMode::Impulse);
    EXPECT_NEAR(body->velocity().z, 2.0f, 1e-5f);
    body->addForce({0, 1, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(body->velocity().y, 1.0f, 1e-5f);
    // The body moves its object.
    glm::vec3 before = a->transform().position();
    s.step(kDt);
    EXPECT_NEAR(a->transform().position().z - before.z, 2.0f * 0.02f, 1e-4f);

    s.world().setGravity({0, -9.81f, 0});
    GameObject* floating = crate(s, "Floating", {10, 5, 0});
    floating->getComponent<RigidBody>()->setUseGravity(false);
    GameObject* rail = crate(s, "Rail", {20, 5, 0});
    auto* railBody = rail->getComponent<RigidBody>();
    railBody->setConstraints(kFreezePositionY | kFreezeRotation);
    railBody->setVelocity({1, 0, 0});
    railBody->setAngularVelocity({0, 0, 3});
    s.steps(50, kDt);
    EXPECT_FLOAT_EQ(floating->transform().position().y, 5.0f);
    EXPECT_NEAR(rail->transform().position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(rail->transform().position().x, 21.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(rail->transform().rotation(), glm::quat(1, 0, 0, 0)), 1.0f, 1e-6f);
}

TEST(PhysicsBodies, KinematicBodiesFollowTransformsAndDynamicOnesTeleport) {
    Scene s;
    s.box("Ground", {0, -0.5f, 0}, {40, 1, 40}, kGroundLayer);
    GameObject* lift = crate(s, "Lift", {0, 0.5f, 0});
    auto* liftBody = lift->getComponent<RigidBody>();
    liftBody->setKinematic(true);
    GameObject* rider = crate(s, "Rider", {0, 1.55f, 0});
    s.steps(20, kDt);
    // The lift rises a little each frame and carries the rider up.
    auto* driver = lift->addComponent<Driver>();
    driver->onUpdate = [lift] { lift->transform().translate({0, 0.02f, 0}); };
    s.steps(50, kDt);
    EXPECT_NEAR(lift->transform().position().y, 1.5f, 1e-3f);
    EXPECT_NEAR(liftBody->position().y, 1.5f, 1e-3f);
    EXPECT_NEAR(rider->transform().position().y, 2.5f, 0.08f);
    driver->onUpdate = nullptr;

    // A dynamic body moved by its transform jumps there and goes on from it.
    rider->transform().setPosition({5, 3, 0});
    EXPECT_NEAR(rider->getComponent<RigidBody>()->position().x, 5.0f, 1e-5f);
    s.steps(60, kDt);
    EXPECT_NEAR(rider->transform().position().x, 5.0f, 0.05f);
    EXPECT_NEAR(rider->transform().position().y, 0.5f, 0.05f);

    // Turned dynamic, the lift falls back to the ground.
    liftBody->setKinematic(false);
    s.steps(100, kDt);
    EXPECT_NEAR(lift->transform().position().y, 0.5f, 0.05f);
}

// Two boxes joined at the top edge of the lower one, like a torso and a head.
struct Ragdoll {
    GameObject* root;
    GameObject* torso;
    GameObject* head;
};

Ragdoll makeRagdoll(Scene& s, const glm::vec3& at) {
    Ragdoll r;
    r.root = s.object("Ragdoll", at);
    r.torso = s.object("Torso", at + glm::vec3(0, 1, 0), 0, r.root);
    r.torso->addComponent<BoxCollider>()->setSize({0.6f, 1.0f, 0.3f});
    r.torso->addComponent<RigidBody>()->setMass(20.0f);
    r.head = s.object("Head", at + glm::vec3(0, 1.8f, 0), 0, r.torso);
    r.head->addComponent<SphereCollider>()->setRadius(0.25f);
    r.head->addComponent<RigidBody>()->setMass(4.0f);
    auto* neck = r.head->addComponent<ConeTwistJoint>();
    neck->setConnectedBody(r.torso->getComponent<RigidBody>());
    neck->setAnchor({0, -0.3f, 0});
    neck->setAxis({0, 1, 0});
    neck->setSwingAxis({1, 0, 0});
    neck->setLimits(30, 30, 10);
    return r;
}

TEST(PhysicsBodies, RagdollOfTwoBodiesAndAJointSettles) {
    Scene s;
    s.box("Ground", {0, -0.5f, 0}, {40, 1, 40}, kGroundLayer);
    Ragdoll r = makeRagdoll(s, {0, 0.5f, 0});
    r.torso->getComponent<RigidBody>()->addForce({-3000, 1000, 600});
    s.steps(300, kDt);
    auto* neck = r.head->getComponent<ConeTwistJoint>();
    EXPECT_TRUE(neck->active());
    // The joint holds: the head's anchor stays on the torso's top.
    glm::vec3 anchor = r.head->transform().transformPoint({0, -0.3f, 0});
    glm::vec3 top = r.torso->transform().transformPoint({0, 0.5f, 0});
    EXPECT_LT(glm::distance(anchor, top), 0.05f);
    // Both lie still on the ground.
    for (GameObject* part : {r.torso, r.head}) {
        auto* b = part->getComponent<RigidBody>();
        EXPECT_LT(glm::length(b->velocity()), 0.05f) << part->name();
        EXPECT_GT(part->transform().position().y, 0.1f) << part->name();
        EXPECT_LT(part->transform().position().y, 1.0f) << part->name();
    }
    EXPECT_LT(r.torso->transform().position().x, -0.3f);  // thrown backwards

    // Frozen as the game does it: colliders off, kinematic, no gravity; the pose stays.
    glm::vec3 rest = r.head->transform().position();
    for (GameObject* part : {r.torso, r.head}) {
        part->getComponent<Collider>()->setEnabled(false);
        part->getComponent<RigidBody>()->setKinematic(true);
        part->getComponent<RigidBody>()->setUseGravity(false);
    }
    s.steps(20, kDt);
    EXPECT_EQ(r.head->transform().position(), rest);
    EXPECT_FALSE(s.world().raycast(rest + glm::vec3(0, 2, 0), {0, -1, 0}, 1.9f, layerBit(0)));
    // And started again from a reset pose, it falls again, the joint still whole.
    r.torso->transform().setLocalPosition({0, 1, 0});
    r.torso->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    r.head->transform().setLocalPosition({0, 0.8f, 0});
    r.head->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    for (GameObject* part : {r.torso, r.head}) {
        part->getComponent<Collider>()->setEnabled(true);
        part->getComponent<RigidBody>()->setKinematic(false);
        part->getComponent<RigidBody>()->setUseGravity(true);
    }
    s.steps(200, kDt);
    anchor = r.head->transform().transformPoint({0, -0.3f, 0});
    top = r.torso->transform().transformPoint({0, 0.5f, 0});
    EXPECT_LT(glm::distance(anchor, top), 0.05f);
}

TEST(PhysicsBodies, HingeTurnsADoorAboutItsAxisWithinItsLimits) {
    Scene s;
    GameObject* door = s.object("Door", {0.5f, 1, 0}, kPropLayer);
    door->addComponent<BoxCollider>()->setSize({1, 2, 0.1f});
    auto* body = door->addComponent<RigidBody>();
    body->setMass(10);
    auto* hinge = door->addComponent<HingeJoint>();  // held to the world at its left edge
    hinge->setAnchor({-0.5f, 0, 0});
    hinge->setAxis({0, 1, 0});
    hinge->setLimits(-45, 45);
    auto* driver = door->addComponent<Driver>();
    driver->onUpdate = [body] { body->addForce({0, 0, 300}); };
    s.steps(100, kDt);
    EXPECT_TRUE(hinge->active());
    // The hinge edge stays put and upright against gravity; the door swings to its limit.
    glm::vec3 edge = door->transform().transformPoint({-0.5f, 0, 0});
    EXPECT_LT(glm::distance(edge, glm::vec3(0, 1, 0)), 0.02f);
    EXPECT_GT(door->transform().up().y, 0.999f);
    float angle =
        glm::degrees(std::atan2(-door->transform().right().z, door->transform().right().x));
    EXPECT_NEAR(std::abs(angle), 45.0f, 3.0f);
}

// A pile of crates and a ragdoll on terrain.
struct Pile {
    Scene scene;
    std::vector<GameObject*> parts;

    explicit Pile(uint64_t seed) {
        Scene& s = scene;
        s.terrain({-20, 0, -20}, 40, 21, [](float x, float z) {
            return 1.0f + std::sin(x * 0.3f) * 0.5f + std::cos(z * 0.2f) * 0.5f;
        });
        uint64_t state = seed;
        for (int i = 0; i < 12; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            float jitter = static_cast<float>(state >> 40) / static_cast<float>(1u << 24) - 0.5f;
            parts.push_back(crate(s, "Crate", {jitter * 0.4f, 4.0f + 1.1f * i, jitter * 0.3f}));
        }
        Ragdoll r = makeRagdoll(s, {3, 4, 1});
        r.torso->getComponent<RigidBody>()->addForce({-2000, 500, 300});
        parts.push_back(r.torso);
        parts.push_back(r.head);
    }
    std::vector<glm::vec3> positions() const {
        std::vector<glm::vec3> out;
        for (GameObject* p : parts)
            out.push_back(p->transform().position());
        return out;
    }
};

TEST(PhysicsBodies, TheSameSceneSteppedTwiceGivesTheSamePositions) {
    // Two devices in one process, stepped in turn, then a third one alone afterwards.
    auto a = std::make_unique<Pile>(5);
    auto b = std::make_unique<Pile>(5);
    for (int i = 0; i < 250; ++i) {
        a->scene.step(kDt);
        b->scene.step(kDt);
    }
    std::vector<glm::vec3> pa = a->positions(), pb = b->positions();
    b.reset();
    a.reset();
    Pile c(5);
    c.scene.steps(250, kDt);
    std::vector<glm::vec3> pc = c.positions();
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i], pb[i]) << i;  // bit for bit
        EXPECT_EQ(pa[i], pc[i]) << i;
    }
    // And the pile did tumble (the comparison is not of a frozen scene).
    EXPECT_LT(pa[11].y, 4.0f + 11.0f);
}

TEST(PhysicsBodies, BodiesGoWithTheirObjects) {
    Scene s;
    GameObject* a = crate(s, "A", {0, 5, 0});
    EXPECT_EQ(s.world().bodyCount(), 1u);
    a->setActive(false);
    EXPECT_EQ(s.world().bodyCount(), 0u);
    EXPECT_EQ(s.world().colliderCount(), 0u);
    a->setActive(true);
    EXPECT_EQ(s.world().bodyCount(), 1u);
    s.engine().destroy(a);
    s.step(kDt);
    EXPECT_EQ(s.world().bodyCount(), 0u);
    EXPECT_EQ(s.world().colliderCount(), 0u);

    // A body's collider removed while the body stays: it falls touching nothing.
    s.box("Ground", {0, -0.5f, 0}, {40, 1, 40}, kGroundLayer);
    GameObject* b = crate(s, "B", {0, 2, 0});
    s.engine().destroy(b->getComponent<BoxCollider>());
    s.steps(40, kDt);
    EXPECT_LT(b->transform().position().y, -0.5f);
}

}  // namespace
}  // namespace physics_test
