#pragma once
// The scene's walkable static geometry as one triangle soup in world space, for building
// the navigation mesh: the terrain and every enabled, non-trigger collider on an object
// flagged static, with no rigid body, on a layer in the mask. Boxes give their twelve
// triangles, spheres and capsules a coarse hull, meshes their own triangles. Triangles
// face outward ((b - a) x (c - a) points out of the solid, up for ground).

#include <cstdint>
#include <optional>
#include <vector>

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

// Triangles [first, first + count) of the soup that close one convex solid (a box, sphere or
// capsule), so that what lies between its lowest and highest surface is inside it.
struct SolidRange {
    uint32_t first = 0;
    uint32_t count = 0;
    bool operator==(const SolidRange&) const = default;
};

// In collider creation order, so the same scene always gives the same soup. With `solids`,
// the convex colliders kept whole are listed there.
TriangleMesh collectStaticTriangles(World& world, uint32_t layerMask = kAllLayers,
                                    const StaticGeometryOptions& options = {},
                                    std::vector<SolidRange>* solids = nullptr);

}  // namespace plat::phys
