/*
 * Fills one inventory slot with an item or empties it, and turns presses on the slot and its
 * option buttons into calls on the inventory manager, the info area and the HUD. The index stored
 * by updateItem links the slot to the inventory: the press, equip, drop and pointer handlers look
 * it up again when they run and do nothing to the inventory while it is -1. Slots also listen to
 * the manager's shared press event, which closes their option menus.
 */
#include "game/items/itemSlotScript.h"

#include <cstdio>
#include "game/items/InventoryManager.h"
#include "game/items/ItemInfoArea.h"
#include "game/ui/PlayerCanvas.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {
// Can return null, so callers test the result before using it.
InventoryManager* inventory() {
    return InventoryManager::instance->get();
}
}  // namespace

void itemSlotScript::awake() {
    if (InventoryManager* inv = inventory())
        inv->OnItemSlotPressed.subscribe(this, &itemSlotScript::DisableButtons);
    if (optionsMenu) optionsMenu->setActive(false);
}

// Pairs with the subscription in awake, so that the press event does not keep a handler for a slot
// that is gone.
void itemSlotScript::onDestroy() {
    if (InventoryManager* inv = inventory())
        inv->OnItemSlotPressed.unsubscribe(this, &itemSlotScript::DisableButtons);
}

void itemSlotScript::updateItem(const ItemInstance& item, int index) {
    if (icon) {
        // clearSlot deactivates this object, so a reused slot has to switch it back on.
        icon->gameObject().setActive(true);
        if (item.item && !item.item->icon.empty()) icon->sprite = item.item->icon;
    }
    if (itemName) {
        itemName->gameObject().setActive(true);
        itemName->text = item.item ? item.item->title : std::string();
    }
    slotIndex = index;
    if (numberBox) {
        // The count is optional: an instance that does not implement ICountText gives null here,
        // and its number box is hidden instead of showing an old count.
        const auto* count = dynamic_cast<const ICountText*>(&item);
        numberBox->gameObject().setActive(count != nullptr);
        if (count) numberBox->text = count->getCountText();
    }
    // An instance without a definition leaves the button usable; only a definition marked
    // unequippable disables it.
    if (equipButton) equipButton->interactable = !(item.item && item.item->unequippable);
    SetButtonsActive(false);
}

void itemSlotScript::clearSlot() {
    SetButtonsActive(false);
    for (plat::Component* part :
         {static_cast<plat::Component*>(icon.get()), static_cast<plat::Component*>(itemName.get()),
          static_cast<plat::Component*>(numberBox.get())})
        if (part) part->gameObject().setActive(false);
    // From here on the handlers treat the slot as empty, even if a press still arrives.
    slotIndex = -1;
}

void itemSlotScript::SetButtonsActive(bool on) {
    if (!optionsMenu) {
        const glm::vec3 p = gameObject().transform().position();
        char where[96];
        std::snprintf(where, sizeof where, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
        plat::logInfo(std::string("option menu is null ") + where);
        return;
    }
    optionsMenu->setActive(on);
}

void itemSlotScript::OnSlotPressed() {
    if (slotIndex == -1) return;
    InventoryManager* inv = inventory();
    if (!inv) return;
    // The info area may be absent without blocking the press. The item pointer returned by the
    // lookup lives until UpdateInfo returns.
    if (ItemInfoArea* info = ItemInfoArea::instance->get())
        info->UpdateInfo(inv->getItemByIndex(slotIndex).get());
    inv->ItemSlotPressed(this);
}

void itemSlotScript::OnItemEquipped() {
    if (slotIndex < 0) return;
    if (InventoryManager* inv = inventory()) inv->equipItem(slotIndex);
    SetButtonsActive(false);
}

void itemSlotScript::OnItemDrop() {
    // Runs before the index test, so the info area is cleared even when the slot is empty.
    if (ItemInfoArea* info = ItemInfoArea::instance->get()) info->ClearInfo();
    if (slotIndex < 0) return;
    if (InventoryManager* inv = inventory()) inv->DropItem(slotIndex);
}

void itemSlotScript::onPointerDown(plat::ui::PointerEventData&) {
    if (slotIndex == -1) return;
    InventoryManager* inv = inventory();
    PlayerCanvas* hud = PlayerCanvas::instance->get();
    if (!inv || !hud) return;
    // The index may no longer lead to an item, so the HUD is called only when the lookup finds
    // one.
    if (ItemInstancePtr item = inv->getItemByIndex(slotIndex)) hud->ItemSlotPressed(item);
}

PLAT_COMPONENT(itemSlotScript) {
    type.field("icon", &itemSlotScript::icon)
        .field("itemName", &itemSlotScript::itemName)
        .field("numberBox", &itemSlotScript::numberBox)
        .field("equipButton", &itemSlotScript::equipButton)
        .field("optionsMenu", &itemSlotScript::optionsMenu)
        .field("defaultIcon", &itemSlotScript::defaultIcon)
        .operation("OnSlotPressed", &itemSlotScript::OnSlotPressed)
        .operation("OnItemEquipped", &itemSlotScript::OnItemEquipped)
        .operation("OnItemDrop", &itemSlotScript::OnItemDrop);
}
