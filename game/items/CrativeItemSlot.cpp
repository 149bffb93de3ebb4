/*
 * Shows one item definition and, on each click, builds a separate instance from it for the
 * inventory; the definition stays, so repeated clicks add more.
 */
#include "game/items/CrativeItemSlot.h"

#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "platform/core/registry.h"

void CrativeItemSlot::UpdateItem(const ItemPtr& definition) {
    if (!definition) return;
    item = definition;
    if (plat::ui::Image* image = icon.get()) {
        image->sprite = definition->icon;
        // Enabled together with the sprite, so an image that starts disabled appears with its
        // first definition.
        image->setEnabled(true);
    }
    if (plat::ui::Text* name = itemName.get()) name->text = definition->title;
}

void CrativeItemSlot::ClickItem() {
    if (!item) return;
    if (InventoryManager* inventory = InventoryManager::instance->get()) {
        inventory->addItem(itemsDatabase::ConstructItemInstance(item));
    }
}

PLAT_COMPONENT(CrativeItemSlot) {
    type.field("icon", &CrativeItemSlot::icon)
        .field("itemName", &CrativeItemSlot::itemName)
        .operation("ClickItem", &CrativeItemSlot::ClickItem);
}
