#pragma once
// A kinematic capsule on a character's root, moved only by move(displacement): the capsule
// sweeps through the world and slides along what it meets, climbs steps up to `stepOffset`
// and slopes up to `slopeLimit`, and keeps `skinWidth` away from surfaces. Its origin is
// the capsule's bottom. Triggers, its own object and its descendants never block it.
// While disabled it is out of the world, so moving its transform then (a teleport) is not
// swept; moving the transform while enabled is not swept either, the next move starts there.

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/event.h"
#include "platform/physics/collider.h"

namespace plat::phys {

class CharacterController;
class RigidBody;

// One collider touched during a move. Pointers are valid during the callback.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;  // the collider's body, or none
    bool kinematic = false;          // that body is kinematic
    int layer = 0;                   // the collider's object's layer
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    // The direction of the part of the move that met it: the move is swept up (the rise
    // and step), across (sliding) and down (the fall), so something underfoot reads
    // (0, -1, 0) and a wall ahead the horizontal walking direction.
    glm::vec3 moveDirection{0.0f};
    float moveLength = 0.0f;  // the length of that part

    GameObject* gameObject() const;
};

enum CollisionFlags : uint32_t {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

class CharacterController : public Collider {
  public:
    CharacterController();
    ShapeKind shapeKind() const override { return ShapeKind::Capsule; }
    std::string typeName() const override { return "CharacterController"; }

    float height() const { return height_; }
    float radius() const { return radius_; }
    float stepOffset() const { return stepOffset_; }
    float slopeLimit() const { return slopeLimit_; }  // degrees
    float skinWidth() const { return skinWidth_; }
    void setHeight(float height);
    void setRadius(float radius);
    void setStepOffset(float offset);
    void setSlopeLimit(float degrees);
    void setSkinWidth(float width);

    // Moves by `displacement` (world units), sweeping and sliding; returns the collision
    // flags of this move. Does nothing while disabled or inactive, or for a non-finite
    // displacement (refused with a warning).
    uint32_t move(const glm::vec3& displacement);
    // Last move's displacement over the frame time of that move.
    glm::vec3 velocity() const { return velocity_; }
    // The last move ended on ground (something below within the skin).
    bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
    uint32_t collisionFlags() const { return flags_; }

    // Raised after a move once per collider it touched, in the order they were touched.
    Event<const ControllerColliderHit&> onColliderHit;

    std::unique_ptr<BuiltShape> buildShape(const glm::vec3& scale,
                                           std::string& error) const override;
    bool containsLocal(const glm::vec3& local, const glm::vec3& scale) const override;
    bool convex() const override { return true; }
    void shapePose(glm::vec3& position, glm::quat& rotation) const override;
    void onDisable() override;

  private:
    struct Sweep;
    bool sweep(const glm::vec3& from, const glm::vec3& delta, Sweep& out);
    bool walkableBelow(const glm::vec3& position);
    void recover(glm::vec3& position);
    void touch(const Sweep& hit, const glm::vec3& direction, float length);
    glm::vec3 slideSide(glm::vec3 position, glm::vec3 horizontal);
    float dimsRadius() const;
    float dimsHalfHeight() const;

    float height_ = 2.0f;
    float radius_ = 0.5f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.08f;
    glm::vec3 velocity_{0.0f};
    uint32_t flags_ = kCollidedNone;
    uint32_t moveFlags_ = kCollidedNone;
    struct Touched {
        Collider* collider;
        glm::vec3 point;
        glm::vec3 normal;
        glm::vec3 direction;
        float length;
    };
    std::vector<Touched> touched_;
};

}  // namespace plat::phys
