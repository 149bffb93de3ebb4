#pragma once
// A built navigation mesh: Detour tiles over the map plus a query object. Immutable once made;
// queries are not thread-safe (one mesh per device, used on its thread).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/navigation/nav_geometry.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace plat::nav {

// The result of a nearest-point query.
struct NavHit {
    bool hit = false;
    glm::vec3 position{0.0f};  // the nearest point on the mesh
    float distance = 0.0f;     // 3D distance from the query point to `position`
    int mask = 0;              // area mask bit of the polygon found (1 << area)
    int area = 0;
};

class NavMesh;

struct NavBuildResult {
    std::unique_ptr<NavMesh> mesh;  // null on failure
    std::string error;              // why it failed
};

class NavMesh {
  public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds from a triangle soup. Fails with a clear error on bad input (no triangles, bad
    // indices, non-finite vertices, bad settings) or when nothing is walkable.
    static NavBuildResult build(const NavGeometry& geometry, const NavBuildSettings& settings);

    // The nearest point on the mesh within `maxDistance` (true 3D distance) of `point`, on
    // polygons whose area is in `areaMask`. A non-finite point or distance finds nothing.
    NavHit samplePosition(const glm::vec3& point, float maxDistance, int areaMask) const;

    // Hash of the input the mesh was built from (see navInputHash).
    uint64_t inputHash() const { return inputHash_; }
    int tileCount() const;
    int polygonCount() const;
    // Bounds of the geometry the mesh covers.
    glm::vec3 boundsMin() const { return layout_.boundsMin; }
    glm::vec3 boundsMax() const { return layout_.boundsMax; }

    // The nearest polygon inside a box (centre, half extents) by true 3D distance, on
    // polygons whose flags meet `areaMask`. Ref 0 when there is none.
    struct Nearest {
        uint32_t ref = 0;
        glm::vec3 point{0.0f};
        float distance = 0.0f;
    };
    Nearest nearestPolygon(const glm::vec3& center, const glm::vec3& halfExtents,
                           int areaMask) const;

    // Low-level access for the agents of this library.
    dtNavMesh* detourMesh() const { return mesh_; }
    dtNavMeshQuery* detourQuery() const { return query_; }

    // The tiles, in tile order, as stored by the cache file.
    struct Layout {
        glm::vec3 origin{0.0f};
        float tileWidth = 0.0f;
        float tileDepth = 0.0f;
        int maxTiles = 0;
        int maxPolys = 0;
        glm::vec3 boundsMin{0.0f};
        glm::vec3 boundsMax{0.0f};
    };
    const Layout& layout() const { return layout_; }
    std::vector<std::span<const uint8_t>> tileData() const;
    // Makes a mesh from stored tiles; each tile is checked before Detour sees it. Tiles are
    // copied. Fails with a clear error on any inconsistency.
    static NavBuildResult fromTiles(const Layout& layout,
                                    const std::vector<std::span<const uint8_t>>& tiles,
                                    uint64_t inputHash);

    // Shrinks a query box (centre and half extents) to the mesh's bounds, so that a huge box
    // costs no more than the whole map. False when the box misses the mesh altogether.
    bool clampBox(glm::vec3& center, glm::vec3& half) const;

  private:
    NavMesh() = default;
    std::string init(const Layout& layout);

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    Layout layout_;
    uint64_t inputHash_ = 0;
};

// Checks one tile blob as Detour would read it (sizes, indices, links, tree), so that a
// damaged or crafted cache cannot make Detour read out of bounds. Empty when sound.
std::string checkTileData(std::span<const uint8_t> data, int maxPolys);

}  // namespace plat::nav
