/*
 * Maps each clothing type to its slot widget, redraws the widgets from the worn list, and passes a
 * slot's request on as an event without changing the worn items itself.
 */
#include "game/items/ClothingUIManager.h"

#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<ClothingUIManager>> ClothingUIManager::instance;

void ClothingUIManager::awake() {
    slotsByType.clear();
    if (SlotsParent) {
        // If two children have the same type, the later one takes the map entry.
        for (plat::GameObject* child : SlotsParent->children())
            if (auto* slot = child->getComponent<ClothingSlotScript>())
                slotsByType[slot->type] = plat::Ref<ClothingSlotScript>(slot);
    }
    instance = plat::Ref<ClothingUIManager>(this);
    clothingSlotCount = kClothingSlotCount;
}

void ClothingUIManager::UpdateSlots(const std::vector<ItemInstancePtr>& worn) {
    for (auto& [type, slot] : slotsByType)
        if (slot) slot->Clear();
    // The index in the list is the ClothingType value: worn[2] goes to the widget whose type has
    // value 2.
    for (size_t k = 0; k < worn.size(); ++k) {
        if (!worn[k]) continue;
        auto it = slotsByType.find(static_cast<ClothingType>(k));
        if (it != slotsByType.end() && it->second)
            it->second->UpdateContent(dynamic_cast<const ClothingItem*>(worn[k]->item.get()));
    }
}

void ClothingUIManager::DequipItem(ClothingType type) {
    OnItemDequip.invoke(type);
}

PLAT_COMPONENT(ClothingUIManager) {
    type.field("SlotsParent", &ClothingUIManager::SlotsParent);
}
