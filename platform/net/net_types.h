#pragma once
// The multiplayer layer's component types for the registry (authored scenes and prefabs name
// "NetworkView" and "TransformSync"). The registry's list calls this once.

#include "platform/core/registry.h"

namespace plat::net {

void registerNetTypes(Registry& registry);

}  // namespace plat::net
