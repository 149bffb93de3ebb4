// Pushing loose physics objects: the rule for one touched collider, then a body walking
// into a crate and landing on one.

#include "tests/game/player/FirstPersonController_scene.h"

namespace movement_test {
namespace {

// Checks when and how hard a character shoves loose boxes, first by handing the push component one
// hand-made hit at a time, then by letting the body walk and fall in a running world. PushScene
// builds the boxes, and pushOn fills a hit from a box's own collider, body and layer, so a
// direction can be tried without any movement. The two later tests leave the hits to the
// controller. A body has to be spawned before push and cc are used.
struct PushScene : MovementScene {
    plat::phys::RigidBody* crate(const std::string& name, glm::vec3 centre, float mass = 1.0f,
                                 int layer = kPropLayer) {
        plat::GameObject* o = engine().createObject(name);
        o->setLayer(layer);
        o->transform().setPosition(centre);
        o->addComponent<plat::phys::BoxCollider>()->setSize({1, 1, 1});
        auto* body = o->addComponent<plat::phys::RigidBody>();
        body->setMass(mass);
        return body;
    }
    // Layer and kinematic flag are copied at call time, so set them on the crate first.
    void pushOn(plat::phys::RigidBody* body, glm::vec3 direction) {
        plat::phys::ControllerColliderHit hit;
        hit.controller = cc;
        hit.collider = body->gameObject().getComponent<plat::phys::Collider>();
        hit.rigidBody = body;
        hit.kinematic = body->isKinematic();
        hit.layer = body->gameObject().layer();
        hit.moveDirection = direction;
        push->PushRigidBodies(hit);
    }
};

TEST_F(PushScene, OnlyLooseBodiesOnPushLayersMetFromTheSideOrAbove) {
    floorAt(0.0f);
    spawn({0, 0, -20});
    push->canPush = true;
    push->pushLayers.bits = 1u << kPropLayer;
    struct Case {
        const char* name;
        glm::vec3 direction;
        bool kinematic;
        int layer;
        bool canPush;
        glm::vec3 velocity;  // mass 2: the impulse x 1.1 / 2
    };
    // The limit lies between y -0.3, which still pushes, and -0.31, which does not. The horizontal
    // part is not renormalised: the rising hit gives 0.6 x 1.1 / 2 = 0.33, not 0.55.
    const Case cases[] = {
        {"ahead", {1, 0, 0}, false, kPropLayer, true, {0.55f, 0, 0}},
        {"rising: only the horizontal part",
         {0.6f, 0.8f, 0},
         false,
         kPropLayer,
         true,
         {0.33f, 0, 0}},
        {"slightly down", {0.8f, -0.3f, 0.0f}, false, kPropLayer, true, {0.44f, 0, 0}},
        {"underfoot", {0.7f, -0.31f, 0.0f}, false, kPropLayer, true, {0, 0, 0}},
        {"straight down", {0, -1, 0}, false, kPropLayer, true, {0, 0, 0}},
        {"kinematic", {1, 0, 0}, true, kPropLayer, true, {0, 0, 0}},
        {"other layer", {1, 0, 0}, false, kGroundLayer, true, {0, 0, 0}},
        {"pushing off", {1, 0, 0}, false, kPropLayer, false, {0, 0, 0}},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three units apart and five up, the one-unit crates touch neither each other nor the
        // floor; with gravity off, only the push can give them velocity.
        auto* body = crate(c.name, {x += 3.0f, 5, 0}, 2.0f, c.layer);
        body->setUseGravity(false);
        body->setKinematic(c.kinematic);
        push->canPush = c.canPush;
        world().syncTransforms();
        pushOn(body, c.direction);
        glm::vec3 v = c.kinematic ? glm::vec3(0.0f) : body->velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(v.y, 0.0f, 1e-4f);
        EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    }
    // A touched collider without a body is left alone.
    plat::phys::ControllerColliderHit wall;
    wall.moveDirection = {1, 0, 0};
    push->PushRigidBodies(wall);
}

TEST_F(PushScene, WalkingIntoACrateShovesItAlongTheWalk) {
    floorAt(0.0f);
    spawn({0, 0, 0});
    push->canPush = true;
    push->pushLayers.bits = 1u << kPropLayer;
    auto* loose = crate("Crate", {0, 0.5f, 2.5f});
    auto* heavy = crate("Other layer", {4, 0.5f, 2.5f}, 1.0f, kGroundLayer + 1);
    settle();
    glm::vec3 before = loose->gameObject().transform().position();
    MobileInput::moveAxis = glm::vec2(0, 1);
    run(1.0f);
    // Half a second without input lets the shoved crate run out before its place is read.
    MobileInput::moveAxis = glm::vec2(0.0f);
    run(0.5f);
    glm::vec3 after = loose->gameObject().transform().position();
    EXPECT_GT(after.z - before.z, 1.0f);
    EXPECT_NEAR(after.x, before.x, 0.05f);
    EXPECT_NEAR(heavy->gameObject().transform().position().z, 2.5f, 1e-3f);
}

TEST_F(PushScene, ACrateLandedOnIsNotPushed) {
    floorAt(0.0f);
    auto* loose = crate("Crate", {0, 0.5f, 0});
    run(0.5f);  // the crate settles on the floor
    glm::vec3 before = loose->gameObject().transform().position();
    // The crate's top is at y 1, so the body drops two units onto it, 0.1 off centre. Pushing is
    // on for this layer, which leaves the downward direction to hold the push back.
    spawn({0.1f, 3.0f, 0});
    push->canPush = true;
    push->pushLayers.bits = 1u << kPropLayer;
    run(1.5f);
    EXPECT_NEAR(pos().y, 1.0f, 0.1f);  // standing on it
    glm::vec3 after = loose->gameObject().transform().position();
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.z, before.z, 1e-3f);
}

}  // namespace
}  // namespace movement_test
