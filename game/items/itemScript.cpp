/*
 * Ties an item instance to a world object until pickUp hides the object and releases the instance.
 */
#include "game/items/itemScript.h"

#include "platform/core/engine.h"
#include "platform/core/registry.h"

void itemScript::updateItem(ItemInstancePtr instance, int slot) {
    item = std::move(instance);
    id = item && item->item ? item->item->id : std::string();
    title = item && item->item ? item->item->title : std::string();
    slotIndex = slot;
}

void itemScript::pickUp() {
    gameObject().setActive(false);
    item.reset();
    // With no handler there is no zone to report to, so the object destroys itself.
    if (onPickUp.empty()) {
        engine().destroy(&gameObject());
        return;
    }
    onPickUp.invoke(slotIndex);
}

PLAT_COMPONENT(itemScript) {}
