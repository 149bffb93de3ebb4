#pragma once
// Pieces the game's test maps share: the players' spawn marker, a terrain with a mesa to land
// on, and an inventory that lists its slots.

#include <glm/glm.hpp>

#include "game/common/LayerMasks.h"
#include "game/common/SpawnPoints.h"
#include "game/items/InventoryManager.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/ui/rect_transform.h"

namespace scene_parts {

// The spawn points with their one marker at `at`; the marker is in place before the points
// look for it.
inline void addSpawnMarker(plat::Engine& e, glm::vec3 at) {
    plat::GameObject* spawns = e.createObject("SpawnPoints");
    e.createObject("Spawn", spawns)->transform().setPosition(at);
    spawns->addComponent<SpawnPoints>();
}

// A flat square of ground `size` wide with its top at 0 and a mesa 35 high and 20 wide whose
// foot stands at (mesaX, mesaZ), both on the "Ground" layer, which the layer masks take as the
// terrain.
inline void addMesaTerrain(plat::Engine& e, float size, float mesaX, float mesaZ) {
    const int terrain = e.device().subsystem<plat::AssetCatalogue>().layers().indexOf("Ground");
    plat::GameObject* ground = e.createObject("Ground");
    ground->setLayer(terrain);
    ground->setStatic(true);
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<plat::phys::BoxCollider>()->setSize({size, 1, size});
    plat::GameObject* mesa = e.createObject("Mesa");
    mesa->setLayer(terrain);
    mesa->setStatic(true);
    mesa->transform().setPosition({mesaX, 17.5f, mesaZ});
    mesa->addComponent<plat::phys::BoxCollider>()->setSize({20, 35, 20});
    plat::GameObject* masks = e.createObject("LayerMasks");
    masks->setActive(false);
    masks->addComponent<LayerMasks>()->_terrainOnly =
        e.device().subsystem<plat::AssetCatalogue>().layers().mask({"Ground"});
    masks->setActive(true);
}

// An inventory that lists a slot, made from the "InventorySlot" prefab, for each item.
inline InventoryManager* addSlottedInventory(plat::Engine& e) {
    plat::GameObject* inventory = e.createObject("Inventory");
    inventory->addComponent<plat::ui::RectTransform>();
    plat::GameObject* content = e.createObject("Content", inventory);
    auto* items = inventory->addComponent<InventoryManager>();
    items->inventoryContent = content->addComponent<plat::ui::RectTransform>();
    items->pref_inventorySlot = plat::PrefabRef("InventorySlot");
    return items;
}

}  // namespace scene_parts
