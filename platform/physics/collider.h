#pragma once
// Collider components. Each registers with its device's world while enabled and active,
// knows its object (so a hit gives object, tag and layer) and may be a trigger, which takes
// part in queries only when they ask for triggers and never blocks movement. Shapes follow
// the object's world pose and scale; `center` is an offset in the object's local space.

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/physics/mesh.h"
#include "platform/physics/world.h"

namespace plat::phys {

class RigidBody;
class World;
struct BuiltShape;
struct ColliderSlot;

enum class ShapeKind : uint8_t { Box, Sphere, Capsule, Mesh, Terrain };

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    virtual ShapeKind shapeKind() const = 0;
    std::string typeName() const override { return "Collider"; }

    bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger);
    glm::vec3 center() const { return center_; }
    void setCenter(const glm::vec3& center);

    int layer() const;
    const std::string& tag() const;
    // The rigid body on this object or the nearest parent, if any.
    RigidBody* attachedRigidBody() const;
    // Creation order in the world (0 until first registered); queries order by it.
    uint64_t serial() const { return serial_; }
    // In the world now (enabled, active, and with a valid shape).
    bool registered() const;

    // World-space bounds of the shape; false when the collider is not in the world.
    bool worldBounds(glm::vec3& min, glm::vec3& max) const;
    // Whether a world point lies inside the shape (convex shapes; meshes and terrain have
    // no inside).
    bool containsPoint(const glm::vec3& worldPoint) const;
    // The shape's world pose: the object's pose with the scaled, rotated center.
    virtual void shapePose(glm::vec3& position, glm::quat& rotation) const;

    void onEnable() override;
    void onDisable() override;

    // Internal: the world's bookkeeping for this collider.
    ColliderSlot* slot() const { return slot_.get(); }
    // Builds the collision shape for a world scale; null with `error` set refuses.
    virtual std::unique_ptr<BuiltShape> buildShape(const glm::vec3& scale,
                                                   std::string& error) const = 0;
    // Point in the shape's own frame (unscaled axes, scaled dimensions).
    virtual bool containsLocal(const glm::vec3& /*local*/, const glm::vec3& /*scale*/) const {
        return false;
    }
    // Convex shapes may be parts of a rigid body.
    virtual bool convex() const { return true; }

  protected:
    // Dimensions changed: the world rebuilds the shape.
    void shapeChanged();

  private:
    std::unique_ptr<ColliderSlot> slot_;
    glm::vec3 center_{0.0f};
    uint64_t serial_ = 0;
    bool trigger_ = false;
    friend struct World::Impl;
};

class BoxCollider : public Collider {
  public:
    ShapeKind shapeKind() const override { return ShapeKind::Box; }
    std::string typeName() const override { return "BoxCollider"; }
    glm::vec3 size() const { return size_; }
    void setSize(const glm::vec3& size);
    // Centre and size fitted to a mesh's bounds (in this object's local space).
    void fitTo(const TriangleMesh& mesh);
    void fitToBounds(const glm::vec3& min, const glm::vec3& max);

    std::unique_ptr<BuiltShape> buildShape(const glm::vec3& scale,
                                           std::string& error) const override;
    bool containsLocal(const glm::vec3& local, const glm::vec3& scale) const override;

  private:
    glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
  public:
    ShapeKind shapeKind() const override { return ShapeKind::Sphere; }
    std::string typeName() const override { return "SphereCollider"; }
    float radius() const { return radius_; }
    void setRadius(float radius);

    std::unique_ptr<BuiltShape> buildShape(const glm::vec3& scale,
                                           std::string& error) const override;
    bool containsLocal(const glm::vec3& local, const glm::vec3& scale) const override;

  private:
    float radius_ = 0.5f;
};

// A capsule along one local axis (0 x, 1 y, 2 z); `height` includes the end caps.
class CapsuleCollider : public Collider {
  public:
    ShapeKind shapeKind() const override { return ShapeKind::Capsule; }
    std::string typeName() const override { return "CapsuleCollider"; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void setRadius(float radius);
    void setHeight(float height);
    void setDirection(int axis);

    std::unique_ptr<BuiltShape> buildShape(const glm::vec3& scale,
                                           std::string& error) const override;
    bool containsLocal(const glm::vec3& local, const glm::vec3& scale) const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// Triangles built in code (roads, props). One-sided for rays: a ray meets a triangle only
// from the side its winding faces ((b - a) x (c - a)). A mesh with no triangles, a bad index
// or a non-finite vertex is refused with an error and the collider stays out of the world.
class MeshCollider : public Collider {
  public:
    ShapeKind shapeKind() const override { return ShapeKind::Mesh; }
    std::string typeName() const override { return "MeshCollider"; }
    const std::shared_ptr<const TriangleMesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<const TriangleMesh> mesh);
    void onEnable() override;  // waits quietly for a mesh when it has none

    std::unique_ptr<BuiltShape> buildShape(const glm::vec3& scale,
                                           std::string& error) const override;
    bool convex() const override { return false; }

  private:
    std::shared_ptr<const TriangleMesh> mesh_;
};

}  // namespace plat::phys
