#pragma once
// A world item: the small component on an item's model lying in the world, holding the item
// instance it stands for. Its zone gives it the instance and the slot it occupies; a player
// who picks it up has already put the instance into the inventory, and the pickup asks the
// zone to remove the item on every client.

#include <string>

#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/event.h"

using PickUpHandler = plat::Event<int>;

class itemScript : public plat::Component {
  public:
    ItemInstancePtr item;
    std::string id;          // the definition's
    std::string title;       // the definition's; the interaction prompt shows it
    int slotIndex = -1;      // the zone slot this item occupies
    PickUpHandler onPickUp;  // raised with the slot when picked up

    // Holds the instance in that slot.
    void updateItem(ItemInstancePtr instance, int slot);
    // The world item goes: hidden and reported to its zone, or destroyed without a zone. It
    // ends hidden and holding no instance in every case.
    void pickUp();
};
