/*
 * Registers an empty component type under the name Example.
 */
#include "game/hosting/Example.h"

#include "platform/core/registry.h"

PLAT_COMPONENT(Example) {}
