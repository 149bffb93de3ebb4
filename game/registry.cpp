// The one list of the game's component types and asset kinds, one line each:
//   PLAT_REGISTER(registry, LayerMasks);
// Each type describes itself in its own source file with PLAT_COMPONENT or PLAT_ASSET_KIND
// (game types live in the global namespace, like this list).
#include "game/registry.h"

#include "game/ui/EffectBox.h"
#include "game/ui/MinimapScript.h"
#include "game/ui/PlayerCanvas.h"
#include "game/ui/PlayerNotifications.h"

#include "game/common/CustomEventsHandler.h"
#include "game/common/DevConsole.h"
#include "game/common/ErrorLogger.h"
#include "game/common/InstanceIdsManager.h"
#include "game/common/LayerMasks.h"
#include "game/common/PlayerInstancesManager.h"
#include "game/common/SpawnPoints.h"
#include "game/items/ItemTypes.h"
#include "game/hosting/AchievementsManager.h"
#include "game/hosting/AdServiceManager.h"
#include "game/hosting/Example.h"
#include "game/hosting/GameLauncher.h"
#include "game/hosting/LogoHandler.h"
#include "game/hosting/MenuAdsManager.h"
#include "game/hosting/OfflineMode.h"
#include "game/hosting/ServerList.h"
#include "game/hosting/ServerTagsManager.h"
#include "game/hosting/TagButton.h"
#include "game/hosting/WorldsManager.h"
#include "game/hosting/maxPlayersHandler.h"
#include "game/hosting/menuManager.h"
#include "game/hosting/serverPanelObj.h"
#include "game/hosting/versionFetcher.h"
#include "game/hosting/worldPanel.h"
#include "game/player/AnimationManager.h"
#include "game/player/BasicRigidBodyPush.h"
#include "game/player/FirstPersonController.h"
#include "game/player/LookArea.h"
#include "game/player/LowHealthSFX.h"
#include "game/player/MobileControlsHandler.h"
#include "game/player/MovementJoystick.h"
#include "game/player/OxygenHandler.h"
#include "game/player/PerspectiveManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerParticles.h"
#include "game/player/PoseManager.h"
#include "game/player/SpeedMultipliers.h"
#include "game/player/TPSCameraScript.h"
#include "game/save/CurrencyManager.h"
#include "game/save/SaveLoadManager.h"
#include "game/ui/BlackBackgroundScript.h"
#include "game/ui/ChildrenSpacing.h"
#include "game/ui/DisplayTag.h"
#include "game/ui/DynamicInputField.h"
#include "game/ui/EnableListener.h"
#include "game/ui/InventoryMenusUI.h"
#include "game/ui/LinkOpenScript.h"
#include "game/ui/SettingsManager.h"
#include "game/ui/buttonSoundPlayer.h"
#include "game/ui/connectOnEnable.h"
#include "game/world/GameplaySoundsManager.h"
#include "game/world/SwimSoundsController.h"
#include "game/world/UnderwaterEffect.h"
#include "game/world/UnderwaterParticles.h"
#include "game/world/WaterMover.h"
#include "game/world/WaterRipples.h"
#include "platform/types/platform_types.h"

// Runs straight through with no conditions, so each call adds the same types in the same order to
// the registry the caller passes in. A new game component needs its header included above and one
// line here.
void registerGameTypes(plat::Registry& registry) {
    // The platform's types go in before the first game type, so the lines below work on a registry
    // that already holds them.
    plat::registerPlatformTypes(registry);
    // The macro takes the class name itself as a C++ identifier, so the header that declares the
    // class has to be included above for the line to compile.
    PLAT_REGISTER(registry, LayerMasks);
    PLAT_REGISTER(registry, CustomEventsHandler);
    PLAT_REGISTER(registry, SpawnPoints);
    PLAT_REGISTER(registry, DevConsole);
    PLAT_REGISTER(registry, ErrorLogger);
    PLAT_REGISTER(registry, InstanceIdsManager);
    PLAT_REGISTER(registry, PlayerInstancesManager);
    // Autosaver and GameplayAdsManager reach this manager through SaveLoadManager::instance and
    // log a warning when none is there.
    PLAT_REGISTER(registry, SaveLoadManager);
    PLAT_REGISTER(registry, AnimationManager);
    PLAT_REGISTER(registry, PoseManager);
    PLAT_REGISTER(registry, MobileControlsHandler);
    PLAT_REGISTER(registry, LookArea);
    PLAT_REGISTER(registry, MovementJoystick);
    PLAT_REGISTER(registry, FirstPersonController);
    PLAT_REGISTER(registry, SpeedMultipliers);
    PLAT_REGISTER(registry, BasicRigidBodyPush);
    PLAT_REGISTER(registry, PlayerController);
    PLAT_REGISTER(registry, OxygenHandler);
    PLAT_REGISTER(registry, LowHealthSFX);
    PLAT_REGISTER(registry, PlayerParticles);
    PLAT_REGISTER(registry, PerspectiveManager);
    // Its header declares references to a FirstPersonController, registered above, and to plain
    // game objects.
    PLAT_REGISTER(registry, TPSCameraScript);
    PLAT_REGISTER(registry, MinimapScript);
    PLAT_REGISTER(registry, PlayerCanvas);
    PLAT_REGISTER(registry, EffectBox);
    PLAT_REGISTER(registry, PlayerNotifications);
    PLAT_REGISTER(registry, GameplaySoundsManager);
    PLAT_REGISTER(registry, SwimSoundsController);
    PLAT_REGISTER(registry, UnderwaterEffect);
    PLAT_REGISTER(registry, UnderwaterParticles);
    PLAT_REGISTER(registry, WaterMover);
    PLAT_REGISTER(registry, WaterRipples);
    // This call replaces single lines for the item types: registerItemTypes gets the same registry
    // and adds its types at this point in the order, after the world components and before the
    // launcher and menu ones.
    registerItemTypes(registry);
    PLAT_REGISTER(registry, GameLauncher);
    PLAT_REGISTER(registry, OfflineMode);
    // Several of the names from here on start with a lower-case letter, such as menuManager,
    // worldPanel and maxPlayersHandler. They must be spelled exactly as their classes are, because
    // C++ names are case-sensitive.
    PLAT_REGISTER(registry, menuManager);
    PLAT_REGISTER(registry, WorldsManager);
    PLAT_REGISTER(registry, worldPanel);
    PLAT_REGISTER(registry, ServerTagsManager);
    PLAT_REGISTER(registry, TagButton);
    PLAT_REGISTER(registry, maxPlayersHandler);
    PLAT_REGISTER(registry, MenuAdsManager);
    PLAT_REGISTER(registry, BlackBackgroundScript);
    PLAT_REGISTER(registry, SettingsManager);
    PLAT_REGISTER(registry, LogoHandler);
    PLAT_REGISTER(registry, versionFetcher);
    PLAT_REGISTER(registry, AchievementsManager);
    PLAT_REGISTER(registry, Example);
    PLAT_REGISTER(registry, buttonSoundPlayer);
    PLAT_REGISTER(registry, DynamicInputField);
    PLAT_REGISTER(registry, DisplayTag);
    PLAT_REGISTER(registry, InventoryMenusUI);
    PLAT_REGISTER(registry, LinkOpenScript);
    PLAT_REGISTER(registry, ChildrenSpacing);
    PLAT_REGISTER(registry, connectOnEnable);
    PLAT_REGISTER(registry, EnableListener);
    PLAT_REGISTER(registry, ServerList);
    PLAT_REGISTER(registry, serverPanelObj);
    PLAT_REGISTER(registry, AdServiceManager);
    // The description behind this line, at the end of CurrencyManager.cpp, exposes the reward
    // amount, the sound and the particle object, plus three operations. The balance is not among
    // them, since it is read from the account file in awake.
    PLAT_REGISTER(registry, CurrencyManager);
}

// Hands registerGameTypes over as a function instead of calling it, and returns what
// Registry::build makes of it. The result points to a const registry, so code that holds it can
// look types up but not add any; additions belong in registerGameTypes.
std::shared_ptr<const plat::Registry> buildGameRegistry() {
    return plat::Registry::build(registerGameTypes);
}
