/*
 * Shows the icon of one worn item and passes its button's press on to the clothing panel.
 */
#include "game/items/ClothingSlotScript.h"

#include "game/items/ClothingUIManager.h"
#include "platform/core/registry.h"

void ClothingSlotScript::Clear() {
    if (icon) icon->sprite = defaultIcon;
}

// An item of another type, or null, leaves the icon as it is, so the default set by Clear stays.
void ClothingSlotScript::UpdateContent(const ClothingItem* item) {
    if (item && item->type == type && icon) icon->sprite = item->icon;
}

void ClothingSlotScript::DequipWear() {
    if (ClothingUIManager* panel = ClothingUIManager::instance->get()) panel->DequipItem(type);
}

PLAT_COMPONENT(ClothingSlotScript) {
    type.field("icon", &ClothingSlotScript::icon)
        .field("defaultIcon", &ClothingSlotScript::defaultIcon)
        .field("type", &ClothingSlotScript::type)
        .operation("DequipWear", &ClothingSlotScript::DequipWear);
}
