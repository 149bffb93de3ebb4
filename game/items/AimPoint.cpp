/*
 * Registers the marker component, with no fields or operations to expose.
 */
#include "game/items/AimPoint.h"

#include "platform/core/registry.h"

PLAT_COMPONENT(AimPoint) {}
