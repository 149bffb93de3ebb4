/*
 * Makes the two navigation components known to a registry. Each PLAT_COMPONENT block pairs field
 * names with setters, and registerNavigationTypes then adds both types.
 */
#include "platform/navigation/nav_types.h"

#include "platform/navigation/map_navigation.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace plat::nav {

PLAT_COMPONENT(NavMeshAgent) {
    // A field leads to a setter and not to the member itself, so a value given by name takes the
    // same route as a call from code.
    type.field("speed", &NavMeshAgent::setSpeed)
        .field("angularSpeed", &NavMeshAgent::setAngularSpeed)
        .field("acceleration", &NavMeshAgent::setAcceleration)
        .field("stoppingDistance", &NavMeshAgent::setStoppingDistance)
        .field("autoBraking", &NavMeshAgent::setAutoBraking)
        .field("updateRotation", &NavMeshAgent::setUpdateRotation)
        .field("radius", &NavMeshAgent::setRadius)
        .field("height", &NavMeshAgent::setHeight)
        .field("areaMask", &NavMeshAgent::setAreaMask);
}

PLAT_COMPONENT(MapNavigation) {
    type.field("walkableLayers", &MapNavigation::setWalkableLayers)
        .field("agentRadius", &MapNavigation::setAgentRadius)
        .field("agentHeight", &MapNavigation::setAgentHeight)
        .field("agentMaxClimb", &MapNavigation::setAgentMaxClimb)
        .field("agentMaxSlope", &MapNavigation::setAgentMaxSlope)
        .field("cellSize", &MapNavigation::setCellSize)
        .field("cellHeight", &MapNavigation::setCellHeight)
        .field("tileSize", &MapNavigation::setTileSize)
        .field("detailSampleDistance", &MapNavigation::setDetailSampleDistance);
}

// A block above has to be matched by a line here, or this call leaves its type out of the
// registry.
void registerNavigationTypes(Registry& registry) {
    PLAT_REGISTER(registry, NavMeshAgent);
    PLAT_REGISTER(registry, MapNavigation);
}

}  // namespace plat::nav
