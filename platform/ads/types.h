#pragma once
// The ad component types, for the type registry.

namespace plat {
class Registry;
}

namespace plat::ads {

void registerAdTypes(plat::Registry& registry);

}  // namespace plat::ads
