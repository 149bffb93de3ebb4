#pragma once
// One quick-access button of the hotbar: it refers to an item the inventory holds, and
// pressing it equips that item.

#include <string>

#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"

class HotbarScript : public plat::Component {
  public:
    plat::Ref<plat::ui::Image> icon;
    ItemInstancePtr item;     // null when empty
    std::string emptySprite;  // the icon's sprite when the button was made

    void awake() override;
    void start() override;

    // Takes the item from any slot that holds it, this one included, then holds it.
    void UpdateItem(const ItemInstancePtr& instance);
    void ClearSlot();
    // Equips the item while the inventory still lists it; otherwise forgets it.
    void EquipItem();
    // Forgets an item the inventory no longer lists.
    void UpdateUI();
};
