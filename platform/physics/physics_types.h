#pragma once
// The physics component types, for the registry's platform list.

#include "platform/core/registry.h"

namespace plat::phys {
void registerPhysicsTypes(Registry& registry);
}
