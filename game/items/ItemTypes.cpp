/*
 * Enters the item components and asset kinds into the registry the caller passes in, one line per
 * type, and then hands the same registry to the crafting code for its own types. Nothing is kept
 * between calls, so a test can fill a registry of its own. A type added to this folder needs a
 * line here as well as its PLAT_COMPONENT or PLAT_ASSET_KIND block.
 */
#include "game/items/ItemTypes.h"

#include "platform/core/registry.h"

#include "game/items/CraftingRecipe.h"
#include "game/items/CrativeItemSlot.h"
#include "game/items/creativeModeManager.h"
#include "game/items/DropOnDeath.h"
#include "game/items/ItemLootZone.h"
#include "game/items/ItemSpawnZone.h"
#include "game/items/ItemZonesManager.h"

void registerItemTypes(plat::Registry& registry) {
    PLAT_REGISTER(registry, Item);
    PLAT_REGISTER(registry, WeaponItem);
    PLAT_REGISTER(registry, GunItem);
    PLAT_REGISTER(registry, MeleeItem);
    PLAT_REGISTER(registry, ClockItem);
    PLAT_REGISTER(registry, magItem);
    PLAT_REGISTER(registry, ConsumableItem);
    PLAT_REGISTER(registry, MedicineItem);
    PLAT_REGISTER(registry, ClothingItem);
    PLAT_REGISTER(registry, MapItem);
    PLAT_REGISTER(registry, CompassItem);
    PLAT_REGISTER(registry, MaterialItem);
    PLAT_REGISTER(registry, BookItem);
    PLAT_REGISTER(registry, RadioItem);
    PLAT_REGISTER(registry, itemsDatabase);
    PLAT_REGISTER(registry, ItemInfoArea);
    PLAT_REGISTER(registry, InventoryManager);
    PLAT_REGISTER(registry, ItemsManager);
    PLAT_REGISTER(registry, GunsManager);
    PLAT_REGISTER(registry, AimPoint);
    PLAT_REGISTER(registry, Recoil);
    PLAT_REGISTER(registry, MobileControlsUIHandler);
    PLAT_REGISTER(registry, itemScript);
    // Listed beside ItemSpawnZone, whose lootZone field refers to this asset kind.
    PLAT_REGISTER(registry, ItemLootZone);
    PLAT_REGISTER(registry, ItemSpawnZone);
    // Its PLAT_COMPONENT block is empty, as it has no authored fields, but the type still has its
    // own entry here.
    PLAT_REGISTER(registry, ItemZonesManager);
    PLAT_REGISTER(registry, DropOnDeath);
    PLAT_REGISTER(registry, itemSlotScript);
    PLAT_REGISTER(registry, HotbarManager);
    PLAT_REGISTER(registry, HotbarScript);
    PLAT_REGISTER(registry, CraftSlotScript);
    PLAT_REGISTER(registry, ClothingManager);
    PLAT_REGISTER(registry, ClothingUIManager);
    PLAT_REGISTER(registry, ClothingSlotScript);
    PLAT_REGISTER(registry, SurfacesManager);
    PLAT_REGISTER(registry, DestructibleProp);
    PLAT_REGISTER(registry, DummyScript);
    PLAT_REGISTER(registry, RagdollClothingManager);
    PLAT_REGISTER(registry, RadioPlayer);
    PLAT_REGISTER(registry, CompassScript);
    PLAT_REGISTER(registry, DigitalClockScript);
    PLAT_REGISTER(registry, WatchScript);
    PLAT_REGISTER(registry, MapScript);
    PLAT_REGISTER(registry, creativeModeManager);
    PLAT_REGISTER(registry, CrativeItemSlot);
    // Crafting keeps its own list, so a new crafting type belongs in that function rather than
    // above.
    Crafting::registerCraftingTypes(registry);
}
