#pragma once
// The navigation component types, for the registry's platform list.

#include "platform/core/registry.h"

namespace plat::nav {
void registerNavigationTypes(Registry& registry);
}
