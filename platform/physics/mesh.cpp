/*
 * Checks an indexed triangle mesh before it is used for collision and measures the box around its
 * vertices; validate() reports the first fault it meets, and neither method changes the mesh.
 */
#include "platform/physics/mesh.h"

#include <cmath>

namespace plat::phys {

std::string TriangleMesh::validate() const {
    if (indices.size() < 3) return "mesh has no triangles";
    if (indices.size() % 3 != 0) return "mesh index count is not a multiple of three";
    for (const glm::vec3& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            return "mesh has a vertex that is not finite";
        }
    }
    // Indices are unsigned, so one upper check is enough.
    for (uint32_t i : indices) {
        if (i >= vertices.size()) return "mesh index out of range";
    }
    return {};
}

void TriangleMesh::bounds(glm::vec3& min, glm::vec3& max) const {
    if (vertices.empty()) {
        min = max = glm::vec3(0.0f);
        return;
    }
    min = max = vertices[0];
    for (const glm::vec3& v : vertices) {
        min = glm::min(min, v);
        max = glm::max(max, v);
    }
}

}  // namespace plat::phys
