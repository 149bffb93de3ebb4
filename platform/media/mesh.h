#pragma once
// A mesh asset, as far as the game reads it: its name, vertex count and bounds.
//
// The bounds are the axis-aligned box of the mesh in its own coordinates, authored in the
// mesh's file as "bounds": {"center": [x, y, z], "size": [x, y, z]}. Code that sizes a box
// from a mesh (an item's pick-up trigger, say) fits it to them:
//     box->fitToBounds(mesh->bounds().min(), mesh->bounds().max());

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/asset.h"
#include "platform/core/field.h"
#include "platform/core/log.h"

namespace plat::media {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};

    glm::vec3 extents() const { return size * 0.5f; }
    glm::vec3 min() const { return center - extents(); }
    glm::vec3 max() const { return center + extents(); }
    bool contains(const glm::vec3& p) const {
        return glm::all(glm::greaterThanEqual(p, min())) && glm::all(glm::lessThanEqual(p, max()));
    }
    bool operator==(const Bounds&) const = default;
};

inline plat::RecordFields<Bounds> recordFields(Bounds*) {
    return plat::RecordFields<Bounds>()
        .field("center", &Bounds::center)
        .field("size", &Bounds::size);
}

class Mesh : public plat::Asset {
  public:
    Mesh() = default;
    Mesh(std::string name, int vertexCount) : name(std::move(name)), vertexCount(vertexCount) {}

    std::string name;
    int vertexCount = 0;

    const Bounds& bounds() const { return bounds_; }
    // A negative size is refused with a warning (the bounds stay as they were).
    void setBounds(const Bounds& b) {
        if (b.size.x < 0 || b.size.y < 0 || b.size.z < 0) {
            plat::logWarning("mesh " + name + ": bounds with a negative size refused");
            return;
        }
        bounds_ = b;
    }

  private:
    Bounds bounds_;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace plat::media
