#pragma once
// The gun tests' additions to the held-item map: a gun model with its aim point and muzzle,
// given to every gun of the catalogue, and a short way to reach a definition's values.

#include <string>

#include "game/items/AimPoint.h"
#include "game/items/Item.h"
#include "game/items/itemsDatabase.h"
#include "platform/core/engine.h"

namespace guns_test {

// A gun model: the sights (the aim point) above and behind the grip, the muzzle ahead,
// hidden until a shot flashes it.
inline void registerGunModel(plat::Engine& e) {
    e.registerPrefab("TestGunModel", [](plat::GameObject& root) {
        plat::Engine& engine = root.engine();
        plat::GameObject* sights = engine.createObject("Sights", &root);
        sights->transform().setLocalPosition({0, 0.1f, -0.1f});
        sights->addComponent<AimPoint>();
        plat::GameObject* muzzle = engine.createObject("Muzzle", &root);
        muzzle->transform().setLocalPosition({0, 0.05f, 0.5f});
        muzzle->setActive(false);
    });
}

// The catalogue's definition, to change for one test (the catalogue is the device's own).
inline GunItem& gun(const std::string& id) {
    return const_cast<GunItem&>(dynamic_cast<const GunItem&>(*itemsDatabase::getItemById(id)));
}

// Every gun of the catalogue is shown with the test model.
inline void giveGunsTheModel() {
    for (const char* id : {"pistol", "rifle", "hunting_rifle", "shotgun"})
        gun(id).go = plat::PrefabRef("TestGunModel");
}

}  // namespace guns_test
