/*
 * Rebuilds a ragdoll's look from a list of clothing ids. UpdateGraphics works on a copy of the
 * body's material list: it sets the top and bottom entries, replaces the models under the three
 * attach points through SpawnGo, fills the empty entries with emptyMat and hands the list back to
 * the renderer in one call. An id that cannot be used is treated as an empty slot.
 */
#include "game/items/RagdollClothingManager.h"

#include <string>
#include <vector>

#include "game/common/GameUtils.h"
#include "game/items/Item.h"
#include "game/items/itemsDatabase.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"

namespace {
// Indexes into the id array, which must also equal the numeric clothing type of the item, since
// `worn` compares the two. kSlots caps how many ids are read.
constexpr size_t kTop = 0, kBottom = 1, kHead = 2, kVest = 3, kBackpack = 4, kSlots = 6;
}

void RagdollClothingManager::UpdateGraphics(const std::shared_ptr<plat::StringArray>& ids,
                                            int materialOffset) {
    plat::media::SkinnedMeshRenderer* body = rend.get();
    if (!body) {
        plat::logWarning(describe() + ": rend: variable not assigned!");
        return;
    }
    std::vector<plat::media::MaterialPtr> materials = body->sharedMaterials();
    const size_t count = ids ? std::min(ids->size(), kSlots) : 0;
    // Gives null for a slot past the end of the array, an empty id, an id that is not clothing, or
    // clothing of another type: a hat's id in the vest slot shows nothing.
    auto worn = [&](size_t slot) -> const ClothingItem* {
        if (slot >= count || (*ids)[slot].empty()) return nullptr;
        auto* item =
            dynamic_cast<const ClothingItem*>(itemsDatabase::getItemById((*ids)[slot]).get());
        // Only clothing of that very slot is shown there.
        return item && static_cast<size_t>(item->type) == slot ? item : nullptr;
    };
    for (size_t slot : {kTop, kBottom}) {
        // With an offset of 2 the top goes to material 2 and the bottom to material 3. An index
        // outside the list is skipped with a warning, and the other slot is still handled.
        const long index = static_cast<long>(materialOffset) + static_cast<long>(slot);
        if (index < 0 || index >= static_cast<long>(materials.size())) {
            plat::logWarning(describe() + ": no body material " + std::to_string(index));
            continue;
        }
        // A reused ragdoll must not keep the last wearer's clothes: an empty slot shows the
        // bare body.
        const ClothingItem* item = worn(slot);
        materials[static_cast<size_t>(index)] = item && item->mat ? item->mat : nullptr;
    }
    const std::pair<size_t, plat::GameObject*> models[] = {
        {kHead, hatParent.get()}, {kVest, vestParent.get()}, {kBackpack, backpackParent.get()}};
    for (const auto& [slot, parent] : models) {
        if (!parent) {
            plat::logWarning(describe() + ": attach point of slot " + std::to_string(slot) +
                             ": variable not assigned!");
            continue;
        }
        // Clears the old models even when the slot is now empty, so a reused ragdoll does not keep
        // an earlier hat or vest.
        GameUtils::DestroyChildren(&parent->transform());
        if (const ClothingItem* item = worn(slot); item && item->go) SpawnGo(parent, item->go);
    }
    // Runs over the whole list, not just the two clothing entries, and must come after them
    // because it turns the nulls left by empty slots into emptyMat.
    for (plat::media::MaterialPtr& m : materials) {
        if (!m || m->name == "Default-Material (Instance)") m = emptyMat;
    }
    body->setSharedMaterials(std::move(materials));
}

plat::GameObject* RagdollClothingManager::SpawnGo(plat::GameObject* parent,
                                                  const plat::PrefabRef& templ) {
    if (!parent) return nullptr;
    plat::GameObject* model = engine().instantiate(templ, parent->transform().position(),
                                                   parent->transform().rotation(), parent);
    if (!model) return nullptr;
    model->transform().setLocalPosition(glm::vec3(0.0f));
    model->transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    return model;
}

PLAT_COMPONENT(RagdollClothingManager) {
    using R = RagdollClothingManager;
    type.field("hatParent", &R::hatParent)
        .field("vestParent", &R::vestParent)
        .field("backpackParent", &R::backpackParent)
        .field("rend", &R::rend)
        .field("emptyMat", &R::emptyMat);
}
