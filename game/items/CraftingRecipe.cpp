/*
 * Describes the recipe asset's folder and fields for loading, and registers the crafting types in
 * one call.
 */
#include "game/items/CraftingRecipe.h"

#include "platform/core/registry.h"

namespace Crafting {

PLAT_ASSET_KIND(CraftingRecipe) {
    kind.folder("CraftingRecipes")
        .field("resultItems", &CraftingRecipe::resultItems)
        .field("ingredientList", &CraftingRecipe::ingredientList)
        .field("craftSkillReq", &CraftingRecipe::craftSkillReq);
}

// CraftSlotScript is declared outside this namespace and is not among the types registered here.
void registerCraftingTypes(plat::Registry& registry) {
    PLAT_REGISTER(registry, CraftingRecipe);
    PLAT_REGISTER(registry, CraftingUIManager);
    PLAT_REGISTER(registry, CraftingPanelScript);
    PLAT_REGISTER(registry, CraftScreen);
}

}  // namespace Crafting
