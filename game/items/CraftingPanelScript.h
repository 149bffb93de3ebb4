#pragma once
// One recipe on the crafting screen: its ingredients with held and required counts, its
// results, an arrow that is green when the recipe can be made, and a craft button.

#include <memory>
#include <vector>

#include "game/items/CraftSlotScript.h"
#include "game/items/CraftingRecipe.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"

namespace Crafting {

class CraftingPanelScript : public plat::Component {
  public:
    using CraftHandler = plat::Event<>;

    plat::Ref<plat::GameObject> ingredientsParent;
    plat::Ref<plat::GameObject> resultsParent;
    plat::Ref<plat::ui::Image> arrow;
    plat::PrefabRef pref_itemSlot;
    CraftHandler OnCraft;
    std::shared_ptr<const CraftingRecipe> recipe;
    bool canCraft = false;
    std::vector<plat::Ref<CraftSlotScript>> ingredientSlots;
    std::vector<plat::Ref<CraftSlotScript>> resultSlots;

    void SetRecipe(std::shared_ptr<const CraftingRecipe> r);
    void UpdateRecipe();
    // Crafts when the panel last found the recipe makeable.
    void Craft();

  private:
    CraftSlotScript* makeSlot(plat::GameObject* parent);
};

}  // namespace Crafting
