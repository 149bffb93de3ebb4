#pragma once
// A small map for the held-item tests: a floor, the authored HUD, the player registry, one
// spawn marker at the origin, the catalogue and the inventory, registered by the tests as
// "HeldMap"; and target boxes that note the hits they take.

#include <string>
#include <utility>
#include <vector>

#include "game/common/PlayerInstancesManager.h"
#include "game/items/IDamageable.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "tests/game/common/scene_parts.h"

namespace held_test {

// A target that notes every hit it takes.
class HitRecorder : public plat::Component, public IDamageable {
  public:
    std::vector<std::pair<int, bool>> hits;
    void takeDamage(uint8_t amount, bool stun) override { hits.emplace_back(amount, stun); }
};

// A target box 2 units ahead of the camera (the body stands at the origin facing +z).
inline plat::GameObject* addBox(plat::Engine& e, const std::string& name, const std::string& tag,
                                glm::vec3 at = {0, 1.6f, 2}) {
    plat::GameObject* box = e.createObject(name);
    box->setTag(tag);
    box->transform().setPosition(at);
    box->addComponent<plat::phys::BoxCollider>()->setSize({1, 1, 1});
    return box;
}

inline void buildMap(plat::Engine& e) {
    plat::GameObject* ground = e.createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<plat::phys::BoxCollider>()->setSize({100, 1, 100});
    e.instantiate("HUD");
    e.createObject("Players")->addComponent<PlayerInstancesManager>();
    scene_parts::addSpawnMarker(e, {0, 0, 0});
    e.createObject("Items")->addComponent<itemsDatabase>();
    e.createObject("Inventory")->addComponent<InventoryManager>();
}

}  // namespace held_test
