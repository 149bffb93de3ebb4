/*
 * Turns the physics world's static triangles into navigation build input and passes it to the
 * device's NavWorld.
 */
#include "platform/navigation/scene_navigation.h"

#include "platform/core/device.h"
#include "platform/physics/static_geometry.h"
#include "platform/physics/world.h"

namespace plat::nav {

NavGeometry toNavGeometry(const phys::TriangleMesh& mesh) {
    NavGeometry g;
    g.vertices = mesh.vertices;
    g.indices = mesh.indices;
    return g;
}

NavGeometry sceneGeometry(phys::World& world, uint32_t layerMask) {
    std::vector<phys::SolidRange> solids;
    NavGeometry g = toNavGeometry(phys::collectStaticTriangles(world, layerMask, {}, &solids));
    // The ranges stay right because toNavGeometry keeps the order of vertices and indices.
    for (const phys::SolidRange& solid : solids)
        g.solids.push_back({solid.first, solid.count});
    return g;
}

NavLoadReport loadSceneNavMesh(Device& device, const NavBuildSettings& settings,
                               const std::filesystem::path& cacheFile, uint32_t layerMask) {
    // Collected even when the cache turns out to match, since the match is judged against this
    // input.
    NavGeometry geometry = sceneGeometry(device.subsystem<phys::World>(), layerMask);
    return device.subsystem<NavWorld>().loadOrBuild(geometry, settings, cacheFile);
}

}  // namespace plat::nav
