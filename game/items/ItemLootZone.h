#pragma once
// A loot table (authored, folder "LootZones"): the common, uncommon and rare item lists a
// loot zone or a dead zombie draws from. Which list a draw takes is the drawer's business.

#include <memory>
#include <string>
#include <vector>

#include "game/items/Item.h"
#include "platform/core/asset.h"

class ItemLootZone : public plat::Asset {
  public:
    std::string name;  // the id zones and zombies refer to it by
    std::vector<std::shared_ptr<Item>> commonItems;
    std::vector<std::shared_ptr<Item>> uncommonItems;
    std::vector<std::shared_ptr<Item>> rareItems;
};
