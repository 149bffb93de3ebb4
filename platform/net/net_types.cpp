/*
 * Binds the authored field names of the two networked components to their setters and members, and
 * adds both types to the given registry; an authored view id is applied through setViewId.
 */
#include "platform/net/net_types.h"

#include "platform/net/network_view.h"
#include "platform/net/transform_sync.h"

namespace plat::net {

PLAT_COMPONENT(NetworkView) {
    type.field("viewId", &NetworkView::setViewId);
}

PLAT_COMPONENT(TransformSync) {
    type.field("sendRate", &TransformSync::sendRate)
        .field("keyframeInterval", &TransformSync::keyframeInterval)
        .field("snapDistance", &TransformSync::snapDistance)
        .field("syncedParameters", &TransformSync::setSyncedParameters);
}

void registerNetTypes(Registry& registry) {
    PLAT_REGISTER(registry, NetworkView);
    PLAT_REGISTER(registry, TransformSync);
}

}  // namespace plat::net
