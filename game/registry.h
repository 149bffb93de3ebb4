#pragma once
// The game's type registry: every component type and asset kind the game's data can name.

#include <memory>

#include "platform/core/registry.h"

// The platform's types, then the game's own list.
void registerGameTypes(plat::Registry& registry);
std::shared_ptr<const plat::Registry> buildGameRegistry();
