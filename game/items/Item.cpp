/*
 * Supplies the default and radio behaviour of item definitions, fills definitions from table rows,
 * and registers each kind with the asset system. Each kind names its parent, following the class
 * hierarchy, and lists only the fields its own class declares. The catalogue then serves them from
 * one folder, and code elsewhere tells kinds apart with dynamic_cast, so a definition's registered
 * kind matters as much as its fields.
 */
#include "game/items/Item.h"

#include <charconv>

#include "game/common/CustomEventsHandler.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

void Item::use(ItemsManager*) const {}

// Each column is tested on its own, so a row of one entry sets only `id`. An empty cell still
// counts as present and overwrites the old text.
void Item::setData(const std::vector<std::string>& row) {
    if (row.size() > 0) id = row[0];
    if (row.size() > 1) title = row[1];
}

// The base runs first so that the warning below can name the item by its new `id`. Kinds derived
// from this one inherit the same import, and columns after the third are ignored.
void WeaponItem::setData(const std::vector<std::string>& row) {
    Item::setData(row);
    if (row.size() < 3) return;
    int value = 0;
    const std::string& text = row[2];
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole cell must be a number that fits an int: "12" and "-5" are accepted, while "12a", "
    // 12", "+12" and an empty cell are not. In those cases `damage` keeps its previous value,
    // since parsing goes into a local.
    if (error != std::errc() || end != text.data() + text.size()) {
        plat::logWarning("Item " + id + ": damage \"" + text + "\" is not an integer");
        return;
    }
    damage = value;
}

// The song change does not depend on who holds the radio, so the user is ignored.
void RadioItem::use(ItemsManager*) const {
    CustomEventsHandler::RadioNext();
}

// The root kind, and the only one to name the folder and the key field. The folder name must match
// the one InventoryManager::awake loads, or its counts start without entries.
PLAT_ASSET_KIND(Item) {
    kind.folder("Items")
        .id("id")
        .field("id", &Item::id)
        .field("title", &Item::title)
        .field("description", &Item::description)
        .field("icon", &Item::icon)
        .field("go", &Item::go)
        .field("differentGoOnMap", &Item::differentGoOnMap)
        .field("mapGo", &Item::mapGo)
        .field("animations", &Item::animations)
        .field("unequippable", &Item::unequippable);
}

PLAT_ASSET_KIND(WeaponItem) {
    kind.base("Item").field("damage", &WeaponItem::damage).field("useSound", &WeaponItem::useSound);
}

PLAT_ASSET_KIND(GunItem) {
    kind.base("WeaponItem")
        .field("shootSound", &GunItem::shootSound)
        .field("reloadSound", &GunItem::reloadSound)
        .field("reloadDurationDefault", &GunItem::reloadDurationDefault)
        .field("sharesReloadAnim", &GunItem::sharesReloadAnim)
        .field("reloadDuration", &GunItem::reloadDuration)
        .field("fireMode", &GunItem::fireMode)
        .field("magType", &GunItem::magType)
        .field("maxAmmo", &GunItem::maxAmmo)
        .field("fireRate", &GunItem::fireRate)
        .field("accuracy", &GunItem::accuracy)
        .field("recoil", &GunItem::recoil)
        .field("loudness", &GunItem::loudness)
        .field("aimFov", &GunItem::aimFov)
        .field("range", &GunItem::range)
        .field("singleShotBreakDuration", &GunItem::singleShotBreakDuration)
        .field("breakActionAudio", &GunItem::breakActionAudio)
        .field("shotgunShot", &GunItem::shotgunShot)
        .field("shellsCount", &GunItem::shellsCount)
        .field("isSniper", &GunItem::isSniper)
        .field("scopeImage", &GunItem::scopeImage);
}

// `type` here is a MeleeType; magItem and ClothingItem register the same name for enumerations of
// their own.
PLAT_ASSET_KIND(MeleeItem) {
    kind.base("WeaponItem")
        .field("useAnimTime", &MeleeItem::useAnimTime)
        .field("sharesAnimations", &MeleeItem::sharesAnimations)
        .field("defaultAnimTime", &MeleeItem::defaultAnimTime)
        .field("hitAnimTime", &MeleeItem::hitAnimTime)
        .field("type", &MeleeItem::type);
}

// No fields of its own, but a separate kind is needed to get the class whose `use` strikes twice.
PLAT_ASSET_KIND(ClockItem) {
    kind.base("MeleeItem");
}

PLAT_ASSET_KIND(magItem) {
    kind.base("Item")
        .field("type", &magItem::type)
        .field("minAmmo", &magItem::minAmmo)
        .field("maxAmmo", &magItem::maxAmmo);
}

PLAT_ASSET_KIND(ConsumableItem) {
    kind.base("Item")
        .field("useSound", &ConsumableItem::useSound)
        .field("health", &ConsumableItem::health)
        .field("food", &ConsumableItem::food)
        .field("water", &ConsumableItem::water)
        .field("infection", &ConsumableItem::infection)
        .field("hasEffect", &ConsumableItem::hasEffect)
        .field("effect", &ConsumableItem::effect)
        .field("nauseaChance", &ConsumableItem::nauseaChance)
        .field("useDuration", &ConsumableItem::useDuration);
}

PLAT_ASSET_KIND(MedicineItem) {
    kind.base("ConsumableItem")
        .field("cures", &MedicineItem::cures)
        .field("effectCured", &MedicineItem::effectCured);
}

// `storageSpace` has effect only with `hasStorage` set: 5 gives five slots when it is on and none
// when it is off.
PLAT_ASSET_KIND(ClothingItem) {
    kind.base("Item")
        .field("type", &ClothingItem::type)
        .field("hasStorage", &ClothingItem::hasStorage)
        .field("storageSpace", &ClothingItem::storageSpace)
        .field("armour", &ClothingItem::armour)
        .field("renderQueue", &ClothingItem::renderQueue)
        .field("mat", &ClothingItem::mat)
        .field("texture", &ClothingItem::texture);
}

// Carries no data; the class itself is the signal that InventoryManager tests to switch the
// minimap.
PLAT_ASSET_KIND(MapItem) {
    kind.base("Item");
}
PLAT_ASSET_KIND(CompassItem) {
    kind.base("Item");
}
PLAT_ASSET_KIND(MaterialItem) {
    kind.base("Item");
}
PLAT_ASSET_KIND(BookItem) {
    kind.base("Item");
}
// The info panel likewise recognises a radio by its class when it decides to show the radio
// controls.
PLAT_ASSET_KIND(RadioItem) {
    kind.base("Item");
}
