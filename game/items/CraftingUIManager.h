#pragma once
// The crafting screen: one panel per recipe of the folder "CraftingRecipes", built once when
// the map is made, and refreshed when the inventory is shown or hidden, when the crafting tab
// is chosen, when the screen becomes active and after every craft.

#include "game/ui/InventoryMenusUI.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"

namespace Crafting {

class CraftingUIManager : public plat::Component {
  public:
    using CraftScreenUpdateHandler = plat::Event<>;
    static constexpr int kCraftingTab = 1;

    plat::PrefabRef pref_craftPanel;
    plat::Ref<plat::GameObject> craftParent;
    plat::Ref<InventoryMenusUI> menuMng;  // the inventory's tabbed menu
    CraftScreenUpdateHandler OnCraftScreenUpdate;

    void awake() override;
    void start() override;

    void UpdateCraftingScreen();
    // The inventory's tabbed menu switched to `index`.
    void OnInventoryMenuChanged(int index);
};

}  // namespace Crafting
