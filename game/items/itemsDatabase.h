#pragma once
// The item catalogue: every definition of the folder "Items", in the order the asset loader
// gives them (also the creative list's order and the give command's numbering). The
// component sits in the map scene and loads the catalogue when it is created; the list
// belongs to the device and stays until the map makes the component again.

#include <memory>
#include <string_view>
#include <vector>

#include "game/items/Item.h"
#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/value.h"

class itemsDatabase : public plat::Component {
  public:
    static plat::DeviceLocal<std::vector<ItemPtr>> allItems;

    void awake() override;

    static void loadItems();
    // The first definition whose id equals `id` exactly, or null (also before loading).
    static ItemPtr getItemById(std::string_view id);
    // A gun definition gives a GunInstance, a magazine a MagInstance, anything else (null
    // included) a plain ItemInstance.
    static ItemInstancePtr ConstructItemInstance(const ItemPtr& definition);
    // Reads an item record. A record of an unknown definition reads as null; so does one of
    // the wrong shape, with a log line. A valid record is an array of 3 or 4 entries: a
    // string, an int or null, then null or an int array of 1 to 16 entries.
    static ItemInstancePtr deserializeData(const plat::Value& record);
    // Why a record is not of that shape, or null when it is (its definition is not looked up).
    static const char* recordProblem(const plat::Value& record);
};
