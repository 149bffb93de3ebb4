#include "platform/navigation/map_navigation.h"

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/navigation/scene_navigation.h"
#include "platform/physics/world.h"

namespace plat::nav {

std::string MapNavigation::cachePath() const {
    return "navigation/" + engine().activeSceneName() + ".navcache";
}

NavGeometry MapNavigation::collectGeometry() {
    return sceneGeometry(engine().device().subsystem<phys::World>(), walkableLayers_.bits);
}

void MapNavigation::awake() {
    NavWorld& world = engine().device().subsystem<NavWorld>();
    report_ = world.loadOrBuildCached(collectGeometry(), settings_, cachePath());
    installed_ = world.generation();
}

void MapNavigation::onDestroy() {
    // The mesh is the map's: a later map without one must not walk on it. A mesh someone
    // else installed since is left alone.
    NavWorld& world = engine().device().subsystem<NavWorld>();
    if (installed_ != 0 && world.generation() == installed_) world.clear();
}

}  // namespace plat::nav
