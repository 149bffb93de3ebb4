#include "platform/navigation/nav_types.h"

#include "platform/navigation/nav_mesh_agent.h"

namespace plat::nav {

PLAT_COMPONENT(NavMeshAgent) {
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

void registerNavigationTypes(Registry& registry) {
    PLAT_REGISTER(registry, NavMeshAgent);
}

}  // namespace plat::nav
