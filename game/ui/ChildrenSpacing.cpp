/*
 * Registers the component type with no fields and no operations.
 */
#include "game/ui/ChildrenSpacing.h"

#include "platform/core/registry.h"

PLAT_COMPONENT(ChildrenSpacing) {}
