#pragma once
// The scene's navigation mesh from its physics: the terrain and the static colliders (see
// plat::phys::collectStaticTriangles) become the build input, so the mesh follows the scene
// data and its cache is rebuilt whenever that data changes. A separate target
// (plat_navigation_scene) so that navigation itself does not need physics.

#include <cstdint>
#include <filesystem>

#include "platform/navigation/nav_world.h"
#include "platform/physics/mesh.h"
#include "platform/physics/query.h"

namespace plat {
class Device;
}

namespace plat::phys {
class World;
}

namespace plat::nav {

NavGeometry toNavGeometry(const phys::TriangleMesh& mesh);

// The walkable static geometry of the device's physics world on `layerMask`, its convex
// colliders marked as solids.
NavGeometry sceneGeometry(phys::World& world, uint32_t layerMask = phys::kAllLayers);

// Loads the device's navigation mesh from `cacheFile` when it matches the scene, else builds
// it from the scene and rewrites the file (see NavWorld::loadOrBuild). Called by the scene's
// set-up once its static colliders and terrain exist.
NavLoadReport loadSceneNavMesh(Device& device, const NavBuildSettings& settings,
                               const std::filesystem::path& cacheFile,
                               uint32_t layerMask = phys::kAllLayers);

}  // namespace plat::nav
