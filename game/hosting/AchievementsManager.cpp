/*
 * Registers a component type that has no fields, operations or behaviour.
 */
#include "game/hosting/AchievementsManager.h"

#include "platform/core/registry.h"

plat::DeviceLocal<plat::Ref<AchievementsManager>> AchievementsManager::instance;

PLAT_COMPONENT(AchievementsManager) {}
