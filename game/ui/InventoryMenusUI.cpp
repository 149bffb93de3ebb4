/*
 * Hides every assigned menu, then shows the chosen one and announces it.
 */
#include "game/ui/InventoryMenusUI.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

void InventoryMenusUI::start() {
    SetMenuActive(0);
}

void InventoryMenusUI::SetMenuActive(int index) {
    // Tested before anything is hidden, so a rejected index leaves the current tab open and raises
    // no event.
    if (index < 0 || index >= static_cast<int>(menus.size()) || !menus[index]) return;
    for (auto& menu : menus) {
        if (menu) menu->setActive(false);
    }
    menus[index]->setActive(true);
    // Raised last, so handlers find the new tab already active; choosing the open tab again raises
    // it too.
    OnMenuChanged(index);
}

PLAT_COMPONENT(InventoryMenusUI) {
    type.field("menus", &InventoryMenusUI::menus)
        .operation("SetMenuActive", &InventoryMenusUI::SetMenuActive);
}
