/*
 * Finds the crafting manager if none is set and raises its update event on each enable, so that
 * the subscribed recipe panels recount.
 */
#include "game/items/CraftScreen.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace Crafting {

void CraftScreen::awake() {
    if (!craftUI)
        craftUI = plat::Ref<CraftingUIManager>(engine().findObjectOfType<CraftingUIManager>());
}

void CraftScreen::onEnable() {
    if (craftUI) craftUI->OnCraftScreenUpdate.invoke();
}

PLAT_COMPONENT(CraftScreen) {
    type.field("craftUI", &CraftScreen::craftUI);
}

}  // namespace Crafting
