/*
 * Converts the row of slots to inventory positions and back. SaveData runs on the save manager's
 * event, while DeserializeData needs an inventory that has already been restored, since it looks
 * up each saved index there.
 */
#include "game/items/HotbarManager.h"

#include "game/items/InventoryManager.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveLoadManager.h"
#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<HotbarManager>> HotbarManager::instance;

void HotbarManager::awake() {
    instance = plat::Ref<HotbarManager>(this);
    // The save manager wakes before every other map component.
    if (SaveLoadManager* saves = SaveLoadManager::instance->get())
        saves->onDataSave.subscribe(this, &HotbarManager::SaveData);
}

void HotbarManager::onDestroy() {
    // Only the registered manager clears the reference, so a newer one keeps its place.
    if (instance->get() == this) instance = plat::Ref<HotbarManager>();
}

void HotbarManager::CheckForExistingRef(const ItemInstance* item) {
    // Keeps an item in one slot at most when UpdateItem assigns it.
    for (auto& slot : hotbars)
        if (slot && slot->item.get() == item) slot->ClearSlot();
}

void HotbarManager::DeserializeData(const std::shared_ptr<plat::IntArray>& slots) {
    if (!slots) return;
    InventoryManager* inv = InventoryManager::instance->get();
    for (size_t i = 0; i < slots->size() && i < hotbars.size(); ++i) {
        HotbarScript* slot = hotbars[i].get();
        if (!slot) continue;
        // Without an inventory the lookup yields no item and the slot is cleared.
        const int index = inv ? inv->restoredIndex((*slots)[i]) : -1;
        if (ItemInstancePtr item = inv ? inv->getItemByIndex(index) : nullptr) {
            slot->UpdateItem(item);
        } else {
            slot->ClearSlot();
        }
    }
}

void HotbarManager::SaveData() {
    InventoryManager* inv = InventoryManager::instance->get();
    // Starting from -1 covers missing and empty slots alike.
    auto saved = std::make_shared<plat::IntArray>(hotbars.size(), -1);
    for (size_t i = 0; i < hotbars.size(); ++i) {
        const HotbarScript* slot = hotbars[i].get();
        if (slot && slot->item && inv) (*saved)[i] = inv->indexOf(slot->item.get());
    }
    // Both holders share this one array.
    savedSlots = saved;
    PlayerProfile::current->hotbar = std::move(saved);
}

PLAT_COMPONENT(HotbarManager) {
    type.field("hotbars", &HotbarManager::hotbars);
}
