/*
 * Builds physics test worlds on top of the engine fixture. The box, sphere and terrain helpers go
 * through object(), which creates the object and sets its layer and position before a collider is
 * added, and they return the collider so that a test can tune it or compare it with a hit. Driver
 * lets a test run its own code from a component's update.
 */
#pragma once
// Small physics scenes for the tests: objects with one collider each, made in one line.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/terrain.h"
#include "platform/physics/world.h"
#include "tests/support/harness.h"

namespace physics_test {

using namespace plat;
using namespace plat::phys;

constexpr int kGroundLayer = 8;
constexpr int kPropLayer = 9;
constexpr int kZombieLayer = 10;

class Scene : public test::DeviceFixture {
  public:
    World& world() { return device().subsystem<World>(); }

    GameObject* object(const std::string& name, const glm::vec3& pos, int layer = 0,
                       GameObject* parent = nullptr) {
        GameObject* o = engine().createObject(name, parent);
        o->setLayer(layer);
        o->transform().setPosition(pos);
        return o;
    }
    // Boxes are static unless the caller says otherwise, while sphere() leaves the static flag as
    // createObject() set it.
    BoxCollider* box(const std::string& name, const glm::vec3& pos, const glm::vec3& size,
                     int layer = 0, bool isStatic = true) {
        GameObject* o = object(name, pos, layer);
        o->setStatic(isStatic);
        auto* b = o->addComponent<BoxCollider>();
        b->setSize(size);
        return b;
    }
    SphereCollider* sphere(const std::string& name, const glm::vec3& pos, float radius,
                           int layer = 0) {
        auto* s = object(name, pos, layer)->addComponent<SphereCollider>();
        s->setRadius(radius);
        return s;
    }
    // A flat terrain `size` wide at `height`, with an optional bump function.
    TerrainCollider* terrain(const glm::vec3& corner, float size, int resolution,
                             std::function<float(float, float)> height) {
        auto data = std::make_shared<TerrainData>();
        data->resolution = resolution;
        data->sizeX = data->sizeZ = size;
        data->heightScale = 1.0f;
        for (int z = 0; z < resolution; ++z) {
            for (int x = 0; x < resolution; ++x) {
                // Samples go in row by row, with x changing fastest. The callback gets distances
                // from the corner, not world positions: a terrain with its corner at -100 still
                // starts at x = 0 here.
                data->heights.push_back(height(data->cellX() * x, data->cellZ() * z));
            }
        }
        GameObject* o = object("Terrain", corner, kGroundLayer);
        o->setStatic(true);
        auto* t = o->addComponent<TerrainCollider>();
        t->setData(data);
        return t;
    }
};

// Runs a function in update(), so moves and forces happen inside frames as in the game.
class Driver : public Component {
  public:
    std::function<void()> onUpdate;
    void update() override {
        // Calling an empty std::function throws, so a Driver without a callback does nothing.
        if (onUpdate) onUpdate();
    }
};

}  // namespace physics_test
