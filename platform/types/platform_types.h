#pragma once
// The list of the platform's own component types and asset kinds (widgets, media, physics,
// navigation, network, ads): one call for the game's type list and the tests. It lives above the
// subsystems so that core never depends on them.

namespace plat {

class Registry;

void registerPlatformTypes(Registry& registry);

}  // namespace plat
