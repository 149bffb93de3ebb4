#pragma once
// One slot of the inventory panel: the item's icon, name and count, and its option buttons
// (equip and drop), shown when the slot is pressed.

#include <string>

#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer.h"
#include "platform/ui/text.h"

class itemSlotScript : public plat::Component, public plat::ui::PointerDownHandler {
  public:
    plat::Ref<plat::ui::Image> icon;
    plat::Ref<plat::ui::Text> itemName;
    plat::Ref<plat::ui::Text> numberBox;
    plat::Ref<plat::ui::Button> equipButton;
    plat::Ref<plat::GameObject> optionsMenu;
    std::string defaultIcon;  // authored, not used
    int slotIndex = -1;

    void awake() override;
    void onDestroy() override;

    void updateItem(const ItemInstance& item, int index);
    void clearSlot();
    void SetButtonsActive(bool on);
    void DisableButtons() { SetButtonsActive(false); }
    void OnSlotPressed();
    void OnItemEquipped();
    void OnItemDrop();
    void onPointerDown(plat::ui::PointerEventData& e) override;
};
