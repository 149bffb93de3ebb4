/*
 * Fills one slot of a recipe panel, where the ingredient form of UpdateItem stores the item and
 * required count that UpdateQuantity needs for later recounts, and the result form stores neither.
 */
#include "game/items/CraftSlotScript.h"

#include "game/items/InventoryManager.h"
#include "platform/core/registry.h"

namespace {
const plat::Color kGreen{0, 1, 0, 1};
const plat::Color kRed{1, 0, 0, 1};
}  // namespace

// A null item leaves the old icon and title in place.
void CraftSlotScript::show(const ItemPtr& item) {
    if (!item) return;
    if (icon) icon->sprite = item->icon;
    if (itemTitle) itemTitle->text = item->title;
}

void CraftSlotScript::UpdateItem(const ItemPtr& item, int quantity) {
    show(item);
    if (quantityText) quantityText->text = std::to_string(quantity);
}

// Does not set the text colour; that comes with the UpdateQuantity call.
void CraftSlotScript::UpdateItem(const ItemPtr& item, int held, int requiredCount) {
    thisItem = item;
    required = requiredCount;
    show(item);
    if (quantityText) quantityText->text = std::to_string(held) + "/" + std::to_string(required);
}

void CraftSlotScript::UpdateQuantity() {
    InventoryManager* inv = InventoryManager::instance->get();
    const int held = inv ? inv->GetItemCount(thisItem.get()) : 0;
    if (!quantityText) return;
    quantityText->text = std::to_string(held) + "/" + std::to_string(required);
    // Holding exactly the required count is enough: 3/3 is green, 2/3 is red.
    quantityText->color = held < required ? kRed : kGreen;
}

PLAT_COMPONENT(CraftSlotScript) {
    type.field("icon", &CraftSlotScript::icon)
        .field("itemTitle", &CraftSlotScript::itemTitle)
        .field("quantityText", &CraftSlotScript::quantityText);
}
