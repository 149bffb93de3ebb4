/*
 * Registers the component type without any fields or operations.
 */
#include "game/ui/EnableListener.h"

#include "platform/core/registry.h"

PLAT_COMPONENT(EnableListener) {}
