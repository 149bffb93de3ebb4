/*
 * Keeps a button's item and icon in step, and takes the inventory's index lookup as the test of
 * whether the item is still held.
 */
#include "game/items/HotbarScript.h"

#include "game/items/HotbarManager.h"
#include "game/items/InventoryManager.h"
#include "platform/core/registry.h"

void HotbarScript::awake() {
    // Recorded before any item replaces the sprite, so ClearSlot can restore it.
    if (icon) emptySprite = icon->sprite;
}

void HotbarScript::start() {
    if (InventoryManager* inv = InventoryManager::instance->get())
        inv->OnUIUpdate.subscribe(this, &HotbarScript::UpdateUI);
}

void HotbarScript::UpdateItem(const ItemInstancePtr& instance) {
    if (HotbarManager* bar = HotbarManager::instance->get())
        bar->CheckForExistingRef(instance.get());
    // Assigned after the sweep, which would otherwise clear this slot again.
    item = instance;
    if (icon && instance && instance->item) icon->sprite = instance->item->icon;
}

void HotbarScript::ClearSlot() {
    if (icon) icon->sprite = emptySprite;
    item = nullptr;
}

void HotbarScript::EquipItem() {
    if (!item) return;
    InventoryManager* inv = InventoryManager::instance->get();
    if (inv && inv->indexOf(item.get()) >= 0) {
        inv->equipItem(item);
    } else {
        // Covers a press on an item the inventory has since dropped.
        ClearSlot();
    }
}

void HotbarScript::UpdateUI() {
    if (!item) return;
    InventoryManager* inv = InventoryManager::instance->get();
    if (!inv || inv->indexOf(item.get()) < 0) ClearSlot();
}

PLAT_COMPONENT(HotbarScript) {
    type.field("icon", &HotbarScript::icon).operation("EquipItem", &HotbarScript::EquipItem);
}
