#pragma once
// The owner's clothing panel: one slot widget per clothing slot, and the event by which a
// slot's button asks for its item to be taken off.

#include <map>
#include <vector>

#include "game/items/ClothingSlotScript.h"
#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

class ClothingUIManager : public plat::Component {
  public:
    using ItemDequipHandler = plat::Event<ClothingType>;

    static plat::DeviceLocal<plat::Ref<ClothingUIManager>> instance;

    plat::Ref<plat::GameObject> SlotsParent;
    std::map<ClothingType, plat::Ref<ClothingSlotScript>> slotsByType;
    int clothingSlotCount = 0;
    ItemDequipHandler OnItemDequip;

    void awake() override;
    void UpdateSlots(const std::vector<ItemInstancePtr>& worn);
    void DequipItem(ClothingType type);
};
