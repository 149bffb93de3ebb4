/*
 * Registers the component type without fields or behaviour of its own.
 */
#include "game/ui/connectOnEnable.h"

#include "platform/core/registry.h"

PLAT_COMPONENT(connectOnEnable) {}
