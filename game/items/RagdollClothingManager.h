#pragma once
// Dresses a dead player's ragdoll in what the player wore at the moment of death, from the
// six clothing ids of the body's network form: the top and bottom as body materials, the
// head, vest and backpack as models under the ragdoll's own attach points. Shoes are not
// shown on a ragdoll, and its hair is left as it is.

#include <memory>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"
#include "platform/core/value.h"
#include "platform/media/material.h"
#include "platform/media/skinned_mesh_renderer.h"

class RagdollClothingManager : public plat::Component {
  public:
    // Authored.
    plat::Ref<plat::GameObject> hatParent, vestParent, backpackParent;
    plat::Ref<plat::media::SkinnedMeshRenderer> rend;
    plat::media::MaterialPtr emptyMat;

    // The ids by clothing slot; the top's material sits at `materialOffset`, the bottom's
    // right after it.
    void UpdateGraphics(const std::shared_ptr<plat::StringArray>& ids, int materialOffset);
    // A copy of the template under the parent, at its place with no turn of its own.
    plat::GameObject* SpawnGo(plat::GameObject* parent, const plat::PrefabRef& templ);
};
