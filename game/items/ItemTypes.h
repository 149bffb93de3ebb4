#pragma once
// The items folder's component types and asset kinds, for the game's list and for tests that
// load a map or the catalogue without the whole game.

namespace plat {
class Registry;
}

void registerItemTypes(plat::Registry& registry);
