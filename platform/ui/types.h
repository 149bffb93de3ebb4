#pragma once
// The interface component types, for the type registry.

namespace plat {
class Registry;
}

namespace plat::ui {

void registerUiTypes(plat::Registry& registry);

}  // namespace plat::ui
