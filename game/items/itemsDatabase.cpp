/*
 * Loads the item definitions into one per-device list and turns saved records into live item
 * instances. Reading a record runs in a fixed order: check the shape, find the definition by id,
 * construct the matching instance type, then let that instance read its own state from the whole
 * record. The lookup depends on loadItems having filled the list; before that, ids find nothing
 * and records read as null.
 */
#include "game/items/itemsDatabase.h"

#include "platform/core/asset_catalogue.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

plat::DeviceLocal<std::vector<ItemPtr>> itemsDatabase::allItems;

namespace {
constexpr size_t kMaxStateEntries = 16;
}  // namespace

// Returns at the first problem found. The size test comes before the entries are indexed, and a
// fourth entry is accepted without being looked at.
const char* itemsDatabase::recordProblem(const plat::Value& record) {
    const plat::ValueArray* r = record.arrayData();
    if (!r) return "not an array";
    if (r->size() < 3 || r->size() > 4) return "not 3 or 4 entries";
    if (!(*r)[0].asString()) return "its id is not a string";
    if (!(*r)[1].asInt() && !(*r)[1].is(plat::Value::Kind::Null))
        return "its instance id is not an int";
    const plat::Value& state = (*r)[2];
    // A value of kind String does not pass as a null state, even if it reads as null; it goes on
    // to the array checks.
    if (state.isNull() && !state.is(plat::Value::Kind::String)) return nullptr;
    constexpr const char* kBadState = "its state is not null or an int array of 1 to 16 entries";
    if (const plat::IntArray* rounds = state.intArrayData()) {
        if (rounds->empty() || rounds->size() > kMaxStateEntries) return kBadState;
        return nullptr;
    }
    // Stored worlds keep the state as an array of boxed ints.
    const plat::ValueArray* boxed = state.arrayData();
    if (!boxed || boxed->empty() || boxed->size() > kMaxStateEntries) return kBadState;
    for (const plat::Value& v : *boxed)
        if (!v.asInt()) return kBadState;
    return nullptr;
}

void itemsDatabase::awake() {
    loadItems();
}

void itemsDatabase::loadItems() {
    auto& catalogue = plat::Device::require().subsystem<plat::AssetCatalogue>();
    std::vector<ItemPtr> items;
    for (auto& item : catalogue.load<Item>("Items"))
        items.push_back(std::move(item));
    // The finished list replaces the old one in a single step, so loading again does not append
    // duplicates.
    allItems = std::move(items);
}

ItemPtr itemsDatabase::getItemById(std::string_view id) {
    for (const ItemPtr& item : allItems.get())
        if (item && item->id == id) return item;
    return nullptr;
}

ItemInstancePtr itemsDatabase::ConstructItemInstance(const ItemPtr& definition) {
    // A cast of a null definition gives null, so a null one falls through both tests to the plain
    // instance.
    if (auto gun = std::dynamic_pointer_cast<const GunItem>(definition))
        return std::make_shared<GunInstance>(gun);
    if (auto mag = std::dynamic_pointer_cast<const magItem>(definition))
        return std::make_shared<MagInstance>(mag);
    return std::make_shared<ItemInstance>(definition);
}

ItemInstancePtr itemsDatabase::deserializeData(const plat::Value& record) {
    // This check must come first: the lines below dereference the array and the id string without
    // testing them again.
    if (const char* problem = recordProblem(record)) {
        plat::logWarning(std::string("Item record ") + record.debugString() +
                         " skipped: " + problem);
        return nullptr;
    }
    const plat::ValueArray& r = *record.arrayData();
    ItemPtr definition = getItemById(*r[0].asString());
    // Unlike a malformed record, an unknown id is dropped without a log line.
    if (!definition) return nullptr;
    ItemInstancePtr instance = ConstructItemInstance(definition);
    instance->deserializeState(r);
    return instance;
}

PLAT_COMPONENT(itemsDatabase) {}
