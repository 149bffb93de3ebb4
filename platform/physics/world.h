#pragma once
// The collision world of a device: every enabled collider, rigid body and joint of the
// loaded scene, the queries game code makes, and the fixed physics step.
//
// Poses are read from transforms lazily: moving a transform marks its subtree, and the next
// query or step re-syncs only the colliders and bodies under it, so queries always see
// transforms moved earlier in the same frame while thousands of resting colliders cost
// nothing. After each step dynamic bodies write their pose back to their objects.

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/device.h"
#include "platform/core/ref.h"
#include "platform/physics/query.h"

namespace plat::phys {

class Joint;

class World final : public FrameSystem, public TransformObserver {
  public:
    explicit World(Device& device);
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current device's world (made on first use).
    static World& current();

    // ---- queries: direction normalised here; non-finite input or a zero direction is
    // refused (false / 0, with a warning). Colliders that contain the ray's origin are not
    // reported. Results are ordered deterministically.
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    bool raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                 Triggers triggers = Triggers::Collide);
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                 uint32_t layerMask = kDefaultRaycastLayers, Triggers triggers = Triggers::Collide);
    // Every collider along the ray, one hit each, nearest first.
    std::vector<RaycastHit> raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance = kInfinity,
                                       uint32_t layerMask = kDefaultRaycastLayers,
                                       Triggers triggers = Triggers::Collide);
    // Whether any collider overlaps the sphere.
    bool checkSphere(const glm::vec3& center, float radius,
                     uint32_t layerMask = kDefaultRaycastLayers,
                     Triggers triggers = Triggers::Collide);
    // Colliders overlapping the sphere, in creation order, into the caller's buffer (at most
    // its size; no allocation once the world has warmed up). Returns the count written;
    // entries past it are left untouched.
    int overlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results,
                      uint32_t layerMask = kAllLayers, Triggers triggers = Triggers::Collide);
    int overlapSphere(const glm::vec3& center, float radius, std::span<Ref<Collider>> results,
                      uint32_t layerMask = kAllLayers, Triggers triggers = Triggers::Collide);
    std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius,
                                         uint32_t layerMask = kAllLayers,
                                         Triggers triggers = Triggers::Collide);
    // A sphere swept along a ray: the first collider it touches (colliders it starts in
    // are not reported).
    bool sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                    RaycastHit& hit, float maxDistance = kInfinity,
                    uint32_t layerMask = kDefaultRaycastLayers,
                    Triggers triggers = Triggers::Collide);

    // ---- simulation
    glm::vec3 gravity() const { return gravity_; }
    void setGravity(const glm::vec3& g);
    void physicsStep(float dt) override;
    // Applies pending transform moves to the collision objects (queries and steps do this
    // themselves).
    void syncTransforms();

    // Every registered collider, in creation order (terrain, props, bodies' parts...).
    std::vector<Collider*> colliders() const;
    size_t colliderCount() const;
    size_t bodyCount() const;

    void transformChanged(GameObject& object) override;

    // Internal state shared with colliders, bodies, joints and the character controller.
    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    Device& device_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat::phys
