/*
 * Gathers triangles into shared vertex and index lists, with optional area ids and ranges marking
 * closed solids, then checks and fingerprints the result. The adding methods append new vertices
 * and offset their indices by the vertex count from before the call, so earlier triangles stay
 * valid. Validation is a separate step: the adding methods do not report bad input. The
 * fingerprint combines geometry and build settings, and decides whether a stored mesh still fits.
 */
#include "platform/navigation/nav_geometry.h"

#include <cmath>

#include "platform/navigation/nav_hash.h"

namespace plat::nav {

namespace {

// Bump when a change to the builder changes its output for the same input, so that old
// caches are rebuilt rather than trusted.
constexpr uint32_t kBuilderVersion = 3;

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// The lists must be emptied together: leftover solids or areas would refer to triangles that no
// longer exist.
void NavGeometry::clear() {
    vertices.clear();
    indices.clear();
    areas.clear();
    solids.clear();
}

void NavGeometry::addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                              uint8_t area) {
    // Keep the area list in step with the triangles once any area is recorded.
    if (areas.empty() && area != kWalkableArea) areas.assign(triangleCount(), kWalkableArea);
    // Taken before the vertices go in. With 6 vertices present, the new triangle is 6, 7, 8;
    // corners are not merged with equal ones already stored.
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
    if (!areas.empty()) areas.push_back(area);
}

// The box is centred on the local origin with the given full size, then placed by the matrix. A
// mirroring matrix would turn the outward winding inwards.
void NavGeometry::addBox(const glm::mat4& toWorld, const glm::vec3& size, uint8_t area) {
    if (areas.empty() && area != kWalkableArea) areas.assign(triangleCount(), kWalkableArea);
    auto base = static_cast<uint32_t>(vertices.size());
    glm::vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks a side on one axis: i = 5 has bits 1 and 4, so it is the corner +x,
        // -y, +z. The face table depends on this numbering.
        glm::vec3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        vertices.push_back(glm::vec3(toWorld * glm::vec4(corner, 1.0f)));
    }
    // Corner bits: 1 = +x, 2 = +y, 4 = +z. Faces wound outwards.
    static constexpr uint32_t kFaces[12][3] = {
        {2, 6, 7}, {2, 7, 3},  // top (+y)
        {0, 1, 5}, {0, 5, 4},  // bottom (-y)
        {1, 3, 7}, {1, 7, 5},  // +x
        {0, 4, 6}, {0, 6, 2},  // -x
        {4, 5, 7}, {4, 7, 6},  // +z
        {0, 2, 3}, {0, 3, 1},  // -z
    };
    // Recorded before the indices are added, while the triangle count still equals the index of
    // the box's first triangle. The 12 must match the rows of the face table.
    solids.push_back({static_cast<uint32_t>(triangleCount()), 12});
    for (const auto& f : kFaces) {
        indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2]});
        if (!areas.empty()) areas.push_back(area);
    }
}

// Min (0,0,0) and max (2,4,6) give centre (1,2,3) and size (2,4,6). Min must not exceed max:
// swapping them on one axis mirrors the corners and turns the faces inwards.
void NavGeometry::addBox(const glm::vec3& min, const glm::vec3& max, uint8_t area) {
    glm::mat4 toWorld(1.0f);
    toWorld[3] = glm::vec4((min + max) * 0.5f, 1.0f);
    addBox(toWorld, max - min, area);
}

// Heights are relative to the origin's y and stored row by row, x running fastest. No solid is
// recorded, as the surface is open.
void NavGeometry::addHeightGrid(const glm::vec3& origin, int cellsX, int cellsZ, float cellSize,
                                const std::vector<float>& heights, uint8_t area) {
    if (cellsX <= 0 || cellsZ <= 0) return;
    const size_t rowLength = size_t(cellsX) + 1;
    // Heights sit on cell corners, so 2 by 1 cells need 3 * 2 = 6 values. A mismatch adds nothing
    // and reports nothing.
    if (heights.size() != rowLength * (size_t(cellsZ) + 1)) return;
    if (areas.empty() && area != kWalkableArea) areas.assign(triangleCount(), kWalkableArea);
    auto base = static_cast<uint32_t>(vertices.size());
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            vertices.push_back(origin + glm::vec3(float(x) * cellSize,
                                                  heights[size_t(z) * rowLength + size_t(x)],
                                                  float(z) * cellSize));
        }
    }
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            // With 2 cells along x a row holds 3 vertices, so cell x = 1, z = 0 has corners base +
            // 1, base + 2, base + 4 and base + 5.
            uint32_t i00 = base + uint32_t(size_t(z) * rowLength + size_t(x));
            uint32_t i10 = i00 + 1;
            uint32_t i01 = i00 + uint32_t(rowLength);
            uint32_t i11 = i01 + 1;
            // Both triangles share the diagonal from i00 to i11 and are wound to face up, like the
            // top of a box.
            indices.insert(indices.end(), {i00, i01, i11, i00, i11, i10});
            if (!areas.empty()) areas.insert(areas.end(), {area, area});
        }
    }
}

void NavGeometry::append(const NavGeometry& other) {
    if (areas.empty() && !other.areas.empty()) areas.assign(triangleCount(), kWalkableArea);
    // Must be read before the other indices are appended. With 12 triangles here, a solid starting
    // at 0 in the other geometry starts at 12 afterwards.
    const auto firstTriangle = static_cast<uint32_t>(triangleCount());
    for (const Solid& solid : other.solids)
        solids.push_back({firstTriangle + solid.firstTriangle, solid.triangleCount});
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (uint32_t i : other.indices)
        indices.push_back(base + i);
    if (!areas.empty()) {
        if (other.areas.empty()) {
            areas.insert(areas.end(), other.triangleCount(), kWalkableArea);
        } else {
            areas.insert(areas.end(), other.areas.begin(), other.areas.end());
        }
    }
}

// Returns the first problem found, or an empty string when there is none. The index count is
// checked early because the later checks compare against whole triangles.
std::string NavGeometry::validate() const {
    if (indices.empty()) return "navigation geometry has no triangles";
    if (indices.size() % 3 != 0) {
        return "navigation geometry has " + std::to_string(indices.size()) +
               " indices, not a multiple of three";
    }
    // Keeps both counts within a signed 32-bit integer, which also keeps vertex indices within
    // uint32_t.
    if (vertices.size() > size_t(INT32_MAX) || triangleCount() > size_t(INT32_MAX)) {
        return "navigation geometry is too large";
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= vertices.size()) {
            return "navigation geometry index " + std::to_string(i) + " (" +
                   std::to_string(indices[i]) + ") is past the " + std::to_string(vertices.size()) +
                   " vertices";
        }
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!finite(vertices[i])) {
            return "navigation geometry vertex " + std::to_string(i) + " is not finite";
        }
    }
    for (size_t i = 0; i < solids.size(); ++i) {
        if (solids[i].triangleCount == 0 ||
            uint64_t(solids[i].firstTriangle) + solids[i].triangleCount > triangleCount()) {
            return "navigation geometry solid " + std::to_string(i) + " is past the " +
                   std::to_string(triangleCount()) + " triangles";
        }
    }
    if (!areas.empty()) {
        if (areas.size() != triangleCount()) {
            return "navigation geometry has " + std::to_string(areas.size()) + " area ids for " +
                   std::to_string(triangleCount()) + " triangles";
        }
        for (size_t i = 0; i < areas.size(); ++i) {
            if (areas[i] >= kMaxAreas) {
                return "navigation geometry triangle " + std::to_string(i) + " has area " +
                       std::to_string(int(areas[i])) + " (areas go up to " +
                       std::to_string(kMaxAreas - 1) + ")";
            }
        }
    }
    return {};
}

// Returns the first problem, or an empty string. The finite tests matter because a NaN makes
// comparisons such as v < 0 false and would otherwise pass the range checks.
std::string NavBuildSettings::validate() const {
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!positive(cellSize) || !positive(cellHeight)) return "cell size and height must be > 0";
    if (!positive(agentRadius) || !positive(agentHeight)) {
        return "agent radius and height must be > 0";
    }
    if (!std::isfinite(agentMaxClimb) || agentMaxClimb < 0.0f) return "agent climb must be >= 0";
    // Both ends are excluded, so 0 and 90 are refused while 45 passes.
    if (!std::isfinite(agentMaxSlope) || agentMaxSlope <= 0.0f || agentMaxSlope >= 90.0f) {
        return "agent slope must be between 0 and 90 degrees";
    }
    if (tileSize < 16 || tileSize > 1024) return "tile size must be 16 to 1024 cells";
    if (regionMinSize < 0 || regionMergeSize < 0) return "region sizes must be >= 0";
    if (!std::isfinite(edgeMaxLength) || edgeMaxLength < 0.0f || !std::isfinite(edgeMaxError) ||
        edgeMaxError < 0.0f) {
        return "edge limits must be >= 0";
    }
    if (!std::isfinite(detailSampleDistance) || detailSampleDistance < 0.0f ||
        !std::isfinite(detailSampleMaxError) || detailSampleMaxError < 0.0f) {
        return "detail sampling values must be >= 0";
    }
    return {};
}

// Hashes exact bytes in a fixed order, so the same shape with its triangles reordered gets another
// hash. Reordering these calls or changing a value's type changes the hash and makes existing
// caches stale.
uint64_t navInputHash(const NavGeometry& geometry, const NavBuildSettings& settings) {
    detail::Hasher h;
    h.value(kBuilderVersion);
    // Each list's length goes in ahead of its contents, so moving data from one list to the next
    // does not look like the same input.
    h.value(uint64_t(geometry.vertices.size()));
    h.bytes(geometry.vertices.data(), geometry.vertices.size() * sizeof(glm::vec3));
    h.value(uint64_t(geometry.indices.size()));
    h.bytes(geometry.indices.data(), geometry.indices.size() * sizeof(uint32_t));
    // An empty area list means "all walkable": hash it the same as an explicit one.
    h.value(uint64_t(geometry.triangleCount()));
    if (geometry.areas.empty()) {
        std::vector<uint8_t> walkable(geometry.triangleCount(), kWalkableArea);
        h.bytes(walkable.data(), walkable.size());
    } else {
        h.bytes(geometry.areas.data(), geometry.areas.size());
    }
    h.value(uint64_t(geometry.solids.size()));
    for (const NavGeometry::Solid& solid : geometry.solids) {
        h.value(solid.firstTriangle);
        h.value(solid.triangleCount);
    }
    // A new setting that affects the mesh must be added here too, or a cache made with its old
    // value would still match.
    h.value(settings.cellSize);
    h.value(settings.cellHeight);
    h.value(settings.agentRadius);
    h.value(settings.agentHeight);
    h.value(settings.agentMaxClimb);
    h.value(settings.agentMaxSlope);
    h.value(settings.tileSize);
    h.value(settings.regionMinSize);
    h.value(settings.regionMergeSize);
    h.value(settings.edgeMaxLength);
    h.value(settings.edgeMaxError);
    h.value(settings.detailSampleDistance);
    h.value(settings.detailSampleMaxError);
    return h.finish();
}

}  // namespace plat::nav
