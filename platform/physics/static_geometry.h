#pragma once
// The scene's walkable static geometry as one triangle soup in world space, for building
// the navigation mesh: the terrain and every enabled, non-trigger collider on an object
// flagged static, with no rigid body, on a layer in the mask. Boxes give their twelve
// triangles, spheres and capsules a coarse hull, meshes their own triangles. Triangles
// face outward ((b - a) x (c - a) points out of the solid, up for ground).

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "platform/physics/mesh.h"
#include "platform/physics/query.h"

namespace plat::phys {

class World;

struct StaticGeometryOptions {
    // Only triangles whose bounds overlap this box (e.g. one navigation tile).
    std::optional<glm::vec3> boundsMin;
    std::optional<glm::vec3> boundsMax;
    // Also take colliders on objects not flagged static (still no rigid bodies).
    bool includeNonStatic = false;
};

// In collider creation order, so the same scene always gives the same soup.
TriangleMesh collectStaticTriangles(World& world, uint32_t layerMask = kAllLayers,
                                    const StaticGeometryOptions& options = {});

}  // namespace plat::phys
