#pragma once
// Triangle soup shared by mesh colliders and the static geometry handed to navigation.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace plat::phys {

struct TriangleMesh {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle

    size_t triangleCount() const { return indices.size() / 3; }
    // Empty when the mesh can be collided with; otherwise why not (no triangles, an index
    // out of range, a vertex that is not finite).
    std::string validate() const;
    // Axis-aligned bounds of the vertices; both zero for an empty mesh.
    void bounds(glm::vec3& min, glm::vec3& max) const;
};

}  // namespace plat::phys
