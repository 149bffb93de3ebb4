#pragma once
// A zombie's loot: when the zombie dies, the client that owns it (the host) makes fresh
// items from its loot table, a set count from each list, and hands them to the holding zone
// around the body, from where every client sees them. One death gives one set of drops: the
// zombie raises its death once, however many lethal hits arrive.

#include <memory>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/net/network_view.h"

class ItemLootZone;

class DropOnDeath : public plat::Component {
  public:
    // Authored.
    std::shared_ptr<ItemLootZone> dropPool;
    int commonItems = 0;  // how many items of each list a dead zombie drops
    int uncommonItems = 0;
    int rareItems = 0;

    plat::Ref<plat::net::NetworkView> pv;

    // The zombie's death handler (its place in the zone and its type are not needed).
    void DropItems(uint8_t indexInZone, uint8_t type);

    void awake() override;
};
