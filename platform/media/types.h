#pragma once
// The media component types and asset kinds, for the type registry.

namespace plat {
class Registry;
}

namespace plat::media {

void registerMediaTypes(plat::Registry& registry);

}  // namespace plat::media
