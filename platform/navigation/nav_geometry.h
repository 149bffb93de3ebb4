#pragma once
// The input of a navigation mesh build: a triangle soup with an area id per triangle, and the
// settings of the build. Both feed the cache's input hash, so a change to either rebuilds.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace plat::nav {

// Area ids, as the game's masks count them: area n is bit (1 << n) of an area mask.
constexpr uint8_t kWalkableArea = 0;
constexpr uint8_t kNotWalkableArea = 1;  // solid, never walked on (blocks like any geometry)
constexpr uint8_t kJumpArea = 2;
constexpr int kMaxAreas = 16;  // polygon flags hold one bit per area
constexpr int kAllAreas = -1;

struct NavGeometry {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from above
    std::vector<uint8_t> areas;     // one per triangle, or empty: every triangle walkable
    // Runs of triangles that close a convex solid (a box, a rock's hull): what lies between
    // its lowest and highest surface is solid, so the ground it stands on inside and its
    // underside are not walkable; its top is.
    struct Solid {
        uint32_t firstTriangle = 0;
        uint32_t triangleCount = 0;
    };
    std::vector<Solid> solids;

    size_t triangleCount() const { return indices.size() / 3; }
    void clear();

    // Appends one triangle (a, b, c) with its area.
    void addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                     uint8_t area = kWalkableArea);
    // Appends the closed surface of a box given by its world transform (unit cube scaled by
    // `size`, centred on the origin, then `toWorld`), a solid.
    void addBox(const glm::mat4& toWorld, const glm::vec3& size, uint8_t area = kWalkableArea);
    void addBox(const glm::vec3& min, const glm::vec3& max, uint8_t area = kWalkableArea);
    // Appends a height grid of (cellsX + 1) x (cellsZ + 1) samples, row by row along x, the
    // first at `origin`; heights[z * (cellsX + 1) + x] is added to origin.y.
    void addHeightGrid(const glm::vec3& origin, int cellsX, int cellsZ, float cellSize,
                       const std::vector<float>& heights, uint8_t area = kWalkableArea);
    // Appends another soup, keeping its areas.
    void append(const NavGeometry& other);

    // Empty when the soup is usable, else why not (no triangles, an index out of range, a
    // vertex that is not finite, areas of the wrong count or out of range, a solid past the
    // triangles).
    std::string validate() const;
};

struct NavBuildSettings {
    // Voxel size: the horizontal cell and the vertical step. The mesh surface lies within
    // half a cell height of the real one (on flat ground).
    float cellSize = 0.25f;
    float cellHeight = 0.1f;
    // The agent the mesh is built for.
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;  // degrees
    // Tiles of tileSize x tileSize cells (32 m at the default cell: a 1 km map has ~1000).
    int tileSize = 128;
    // Regions smaller than regionMinSize^2 cells are dropped; below regionMergeSize^2 merged.
    int regionMinSize = 8;
    int regionMergeSize = 20;
    float edgeMaxLength = 12.0f;        // world units; 0 for no limit
    float edgeMaxError = 1.3f;          // cells
    float detailSampleDistance = 6.0f;  // cells; 0 for no detail samples
    float detailSampleMaxError = 1.0f;  // cell heights
    // Build threads (0: one per core). Does not change the result.
    int threads = 0;

    // Empty when usable, else why not.
    std::string validate() const;
};

// A hash of everything that decides the built mesh: the soup, the settings (threads aside)
// and the builder's own version.
uint64_t navInputHash(const NavGeometry& geometry, const NavBuildSettings& settings);

}  // namespace plat::nav
