#pragma once
// One slot of the clothing panel: the worn item's icon, and a button that takes it off.

#include <string>

#include "game/items/Item.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"

class ClothingSlotScript : public plat::Component {
  public:
    plat::Ref<plat::ui::Image> icon;
    std::string defaultIcon;
    ClothingType type = ClothingType::top;

    void Clear();
    void UpdateContent(const ClothingItem* item);
    void DequipWear();
};
