/*
 * Loads the recipes, makes a panel for each and connects the events that keep the panels current.
 * Each panel listens to OnCraftScreenUpdate, so raising that one event refreshes them all. A craft
 * runs in a circle: the panel raises OnCraft, UpdateCraftingScreen raises the update event, and
 * every panel recounts, since recipes can share ingredients.
 */
#include "game/items/CraftingUIManager.h"

#include "game/items/CraftingPanelScript.h"
#include "game/items/CraftingRecipe.h"
#include "game/items/InventoryManager.h"
#include "platform/core/asset_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace Crafting {

void CraftingUIManager::awake() {
    auto recipes =
        engine().device().subsystem<plat::AssetCatalogue>().load<CraftingRecipe>("CraftingRecipes");
    // A missing reference skips only the panels; the menu subscription below is still made.
    if (!pref_craftPanel || !craftParent) {
        plat::logError("variable not assigned!");
    } else {
        for (const auto& recipe : recipes) {
            plat::GameObject* o = engine().instantiate(pref_craftPanel, glm::vec3(0),
                                                       glm::quat(1, 0, 0, 0), craftParent.get());
            auto* panel = o ? o->getComponentInChildren<CraftingPanelScript>(true) : nullptr;
            if (!panel) continue;
            // The recipe is set before the subscription, so the panel has its slots when the first
            // update reaches it.
            panel->SetRecipe(recipe);
            OnCraftScreenUpdate.subscribe(panel, &CraftingPanelScript::UpdateRecipe);
            panel->OnCraft.subscribe(this, &CraftingUIManager::UpdateCraftingScreen);
        }
    }
    if (InventoryMenusUI* menu = menuMng.get())
        menu->OnMenuChanged.subscribe(this, &CraftingUIManager::OnInventoryMenuChanged);
}

void CraftingUIManager::start() {
    // The inventory is looked up once. If there is none at this point, its event is not subscribed
    // and the other triggers still refresh the panels.
    if (InventoryManager* inv = InventoryManager::instance->get())
        inv->OnInventoryUI.subscribe(this, &CraftingUIManager::UpdateCraftingScreen);
}

void CraftingUIManager::UpdateCraftingScreen() {
    OnCraftScreenUpdate.invoke();
}

void CraftingUIManager::OnInventoryMenuChanged(int index) {
    if (index == kCraftingTab) OnCraftScreenUpdate.invoke();
}

PLAT_COMPONENT(CraftingUIManager) {
    type.field("pref_craftPanel", &CraftingUIManager::pref_craftPanel)
        .field("craftParent", &CraftingUIManager::craftParent)
        .field("menuMng", &CraftingUIManager::menuMng)
        .operation("UpdateCraftingScreen", &CraftingUIManager::UpdateCraftingScreen)
        .operation("OnInventoryMenuChanged", &CraftingUIManager::OnInventoryMenuChanged);
}

}  // namespace Crafting
