#pragma once
// A small world for the movement tests: a floor (and whatever a test adds) on the ground
// layer, and a player body as the game builds it: the root on the player layer with the
// character controller and the push component, a camera at eye height, and the movement
// child with the controller and the speed modifiers. Frames are 1/60 s.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/player/BasicRigidBodyPush.h"
#include "game/player/FirstPersonController.h"
#include "game/player/MobileInput.h"
#include "game/player/SpeedMultipliers.h"
#include "game/ui/GameSettings.h"
#include "game/ui/SensitivityHandler.h"
#include "platform/core/engine.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/world.h"
#include "tests/support/harness.h"

namespace movement_test {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kGroundLayer = 12;
constexpr int kPlayerLayer = 11;
constexpr int kPropLayer = 9;
constexpr float kEyeHeight = 1.6f;

class MovementScene : public ::testing::Test {
  protected:
    test::DeviceFixture fx;

    plat::Engine& engine() { return fx.engine(); }
    plat::phys::World& world() { return fx.device().subsystem<plat::phys::World>(); }

    plat::phys::BoxCollider* box(const std::string& name, glm::vec3 centre, glm::vec3 size,
                                 int layer = kGroundLayer) {
        plat::GameObject* o = engine().createObject(name);
        o->setLayer(layer);
        o->setStatic(true);
        o->transform().setPosition(centre);
        auto* b = o->addComponent<plat::phys::BoxCollider>();
        b->setSize(size);
        return b;
    }
    // A floor 200 x 200 whose top is at `top`.
    void floorAt(float top) { box("Floor", {0, top - 0.5f, 0}, {200, 1, 200}); }

    // The body at `feet`, its controller's defaults set before the speed modifiers copy
    // them. The sea is far below unless a test raises it.
    void spawn(glm::vec3 feet, float moveSpeed = 4.0f, float sprintSpeed = 6.0f) {
        root = engine().createObject("Player");
        root->setLayer(kPlayerLayer);
        root->setTag("Player");
        root->transform().setPosition(feet);
        cc = root->addComponent<plat::phys::CharacterController>();
        push = root->addComponent<BasicRigidBodyPush>();
        camera = engine().createObject("Camera", root);
        camera->transform().setLocalPosition({0, kEyeHeight, 0});
        model = engine().createObject("Model", root);
        plat::GameObject* movement = engine().createObject("Movement", root);
        fpc = movement->addComponent<FirstPersonController>();
        fpc->MoveSpeed = moveSpeed;
        fpc->SprintSpeed = sprintSpeed;
        fpc->GroundLayers.bits = 1u << kGroundLayer;
        fpc->swimSpeed = 2.0f;
        fpc->sprintSwimSpeed = 3.0f;
        fpc->oceanHeight = -1000.0f;
        fpc->fallDmgHeightTreshold = 4.0f;
        fpc->boneBreakHeightTreshold = 10.0f;
        fpc->swimModel_position = {0, 0.5f, 0};
        fpc->swimModel_rotation = {80, 0, 0};
        fpc->playerCamera = camera;
        fpc->_mainCamera = camera;
        fpc->playerModel = model;
        speed = movement->addComponent<SpeedMultipliers>();
        fpc->OnBodyUnderwater.subscribe([this](bool under) { bodyEvents.push_back(under); });
        fpc->OnHeadUnderwater.subscribe([this](bool under) { headEvents.push_back(under); });
        fpc->OnBrokenBone.subscribe([this] { ++brokenBones; });
    }

    void step() { fx.step(kDt); }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            step();
    }
    void run(float seconds) { steps(static_cast<int>(std::lround(seconds / kDt))); }

    glm::vec3 pos() const { return root->transform().position(); }
    // A teleport: the controller leaves the world while the body is moved.
    void teleport(glm::vec3 feet) {
        cc->setEnabled(false);
        root->transform().setPosition(feet);
        cc->setEnabled(true);
    }
    // Steps until the body stands (grounded and at rest), at most two seconds.
    void settle() {
        for (int i = 0; i < 120; ++i) {
            step();
            if (fpc->Grounded && fpc->fallStartHeight == FirstPersonController::kNoFall &&
                std::abs(cc->velocity().y) < 1e-3f && i > 10)
                return;
        }
    }

    plat::GameObject* root = nullptr;
    plat::GameObject* camera = nullptr;
    plat::GameObject* model = nullptr;
    plat::phys::CharacterController* cc = nullptr;
    BasicRigidBodyPush* push = nullptr;
    FirstPersonController* fpc = nullptr;
    SpeedMultipliers* speed = nullptr;
    std::vector<bool> bodyEvents;
    std::vector<bool> headEvents;
    int brokenBones = 0;
};

}  // namespace movement_test
