// The platform's own component types, one PLAT_REGISTER line each (widgets, media...). A
// list function lives in the namespace of the types it lists, so each platform folder keeps
// its lines in a function of its own namespace, called from here.
#include "platform/core/registry.h"

namespace plat {

void registerPlatformTypes([[maybe_unused]] Registry& registry) {}

}  // namespace plat
