#pragma once
// Results and filters of the world's queries.

#include <cstdint>

#include <glm/glm.hpp>

namespace plat {
class GameObject;
class Transform;
}  // namespace plat

namespace plat::phys {

class Collider;
class RigidBody;

// Layer masks are 32-bit sets of object layers (bit n = layer n).
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Layer 2 is "Ignore Raycast": queries with the default mask skip it.
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
constexpr uint32_t layerBit(int layer) {
    return 1u << (layer & 31);
}

// Whether a query reports trigger colliders.
enum class Triggers : uint8_t { Ignore, Collide };

// A ray's hit. Pointers are valid until the end of the frame (a hit collider can be
// destroyed then): store a Ref when keeping one longer.
struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;

    GameObject* gameObject() const;
    Transform* transform() const;
    // The rigid body the collider belongs to (on its object or a parent), or none.
    RigidBody* rigidBody() const;
};

}  // namespace plat::phys
