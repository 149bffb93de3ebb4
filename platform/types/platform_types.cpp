// The platform's own component types: each platform folder keeps its list in a function of
// its own namespace, called from here.
#include "platform/types/platform_types.h"

#include "platform/ads/types.h"
#include "platform/core/registry.h"
#include "platform/media/types.h"
#include "platform/navigation/nav_types.h"
#include "platform/net/net_types.h"
#include "platform/physics/physics_types.h"
#include "platform/ui/types.h"

namespace plat {

void registerPlatformTypes(Registry& registry) {
    media::registerMediaTypes(registry);
    ui::registerUiTypes(registry);
    net::registerNetTypes(registry);
    phys::registerPhysicsTypes(registry);
    nav::registerNavigationTypes(registry);
    ads::registerAdTypes(registry);
}

}  // namespace plat
