// The one list of the game's component types and asset kinds, one line each:
//   PLAT_REGISTER(registry, LayerMasks);
// Each type describes itself in its own source file with PLAT_COMPONENT or PLAT_ASSET_KIND
// (game types live in the global namespace, like this list).
#include "game/registry.h"

#include "game/ui/EffectBox.h"
#include "game/ui/PlayerCanvas.h"
#include "game/ui/PlayerNotifications.h"

#include "game/common/CustomEventsHandler.h"
#include "game/common/DevConsole.h"
#include "game/common/ErrorLogger.h"
#include "game/common/InstanceIdsManager.h"
#include "game/common/LayerMasks.h"
#include "game/common/PlayerInstancesManager.h"
#include "game/common/SpawnPoints.h"
#include "game/items/CraftSlotScript.h"
#include "game/items/CraftingRecipe.h"
#include "game/items/HotbarManager.h"
#include "game/items/HotbarScript.h"
#include "game/items/InventoryManager.h"
#include "game/items/Item.h"
#include "game/items/ItemInfoArea.h"
#include "game/items/itemSlotScript.h"
#include "game/items/itemsDatabase.h"
#include "game/player/AnimationManager.h"
#include "game/player/BasicRigidBodyPush.h"
#include "game/player/FirstPersonController.h"
#include "game/player/LookArea.h"
#include "game/player/LowHealthSFX.h"
#include "game/player/MobileControlsHandler.h"
#include "game/player/MovementJoystick.h"
#include "game/player/PerspectiveManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerParticles.h"
#include "game/player/PoseManager.h"
#include "game/player/SpeedMultipliers.h"
#include "game/player/TPSCameraScript.h"
#include "game/world/GameplaySoundsManager.h"
#include "game/world/SwimSoundsController.h"
#include "game/world/UnderwaterEffect.h"
#include "game/world/UnderwaterParticles.h"
#include "game/world/WaterMover.h"
#include "game/world/WaterRipples.h"
#include "platform/types/platform_types.h"

void registerGameTypes(plat::Registry& registry) {
    plat::registerPlatformTypes(registry);
    PLAT_REGISTER(registry, LayerMasks);
    PLAT_REGISTER(registry, CustomEventsHandler);
    PLAT_REGISTER(registry, SpawnPoints);
    PLAT_REGISTER(registry, DevConsole);
    PLAT_REGISTER(registry, ErrorLogger);
    PLAT_REGISTER(registry, InstanceIdsManager);
    PLAT_REGISTER(registry, PlayerInstancesManager);
    PLAT_REGISTER(registry, AnimationManager);
    PLAT_REGISTER(registry, PoseManager);
    PLAT_REGISTER(registry, MobileControlsHandler);
    PLAT_REGISTER(registry, LookArea);
    PLAT_REGISTER(registry, MovementJoystick);
    PLAT_REGISTER(registry, FirstPersonController);
    PLAT_REGISTER(registry, SpeedMultipliers);
    PLAT_REGISTER(registry, BasicRigidBodyPush);
    PLAT_REGISTER(registry, PlayerController);
    PLAT_REGISTER(registry, LowHealthSFX);
    PLAT_REGISTER(registry, PlayerParticles);
    PLAT_REGISTER(registry, PerspectiveManager);
    PLAT_REGISTER(registry, TPSCameraScript);
    PLAT_REGISTER(registry, PlayerCanvas);
    PLAT_REGISTER(registry, EffectBox);
    PLAT_REGISTER(registry, PlayerNotifications);
    PLAT_REGISTER(registry, GameplaySoundsManager);
    PLAT_REGISTER(registry, SwimSoundsController);
    PLAT_REGISTER(registry, UnderwaterEffect);
    PLAT_REGISTER(registry, UnderwaterParticles);
    PLAT_REGISTER(registry, WaterMover);
    PLAT_REGISTER(registry, WaterRipples);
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
    PLAT_REGISTER(registry, itemSlotScript);
    PLAT_REGISTER(registry, HotbarManager);
    PLAT_REGISTER(registry, HotbarScript);
    Crafting::registerCraftingTypes(registry);
    PLAT_REGISTER(registry, CraftSlotScript);
}

std::shared_ptr<const plat::Registry> buildGameRegistry() {
    return plat::Registry::build(registerGameTypes);
}
