#pragma once
// The Detour query filter of an area mask, shared by the mesh's queries and the agents.

#include <DetourNavMeshQuery.h>

namespace plat::nav {

inline dtQueryFilter filterFor(int areaMask) {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    return filter;
}

}  // namespace plat::nav
