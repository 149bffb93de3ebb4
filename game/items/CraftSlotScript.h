#pragma once
// One ingredient or result of a recipe panel: icon, title and a count ("held/required" for an
// ingredient, red while too few are held).

#include <string>

#include "game/items/Item.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

class CraftSlotScript : public plat::Component {
  public:
    plat::Ref<plat::ui::Image> icon;
    plat::Ref<plat::ui::Text> itemTitle;
    plat::Ref<plat::ui::Text> quantityText;
    ItemPtr thisItem;
    int required = 0;

    // A result: icon, title and how many are made.
    void UpdateItem(const ItemPtr& item, int quantity);
    // An ingredient: remembers what is required and shows held/required.
    void UpdateItem(const ItemPtr& item, int held, int requiredCount);
    // Reads the inventory's count again; red while it is below what is required.
    void UpdateQuantity();

  private:
    void show(const ItemPtr& item);
};
