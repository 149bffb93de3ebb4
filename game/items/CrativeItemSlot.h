#pragma once
// One entry of the creative-mode item list: an item's icon and title; pressing it puts a new
// instance of the item into the inventory.

#include "game/items/Item.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class CrativeItemSlot : public plat::Component {
  public:
    plat::Ref<plat::ui::Image> icon;     // authored
    plat::Ref<plat::ui::Text> itemName;  // authored
    ItemPtr item;

    // A null definition changes nothing.
    void UpdateItem(const ItemPtr& definition);
    // A new instance of the item into the inventory; a full inventory says so and keeps none.
    void ClickItem();
};
