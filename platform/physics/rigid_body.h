#pragma once
// A simulated body. Its shape is the set of enabled, non-trigger convex colliders on the
// same object (none: it still falls, touching nothing). Dynamic bodies drive their object's
// transform after each physics step; kinematic bodies follow their transform and push
// dynamic ones. Moving a dynamic body's transform teleports it (velocity kept). The
// centre of mass is the object's origin.

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/physics/world.h"

namespace plat::phys {

struct BodySlot;

enum class ForceMode : uint8_t {
    Force,           // newtons, over the next physics step
    Acceleration,    // metres per second squared, over the next step, mass ignored
    Impulse,         // newton seconds, at once
    VelocityChange,  // metres per second, at once, mass ignored
};

// Freeze flags, combined with |.
enum RigidBodyConstraints : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class RigidBody : public Component {
  public:
    RigidBody();
    ~RigidBody() override;
    std::string typeName() const override { return "Rigidbody"; }

    float mass() const { return mass_; }
    void setMass(float mass);  // > 0; bad values are refused
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    uint32_t constraints() const { return constraints_; }
    void setConstraints(uint32_t flags);

    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    // Radians per second.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);

    // Forces and torques added with ForceMode::Force or Acceleration act on the next physics
    // step only. Kinematic bodies ignore them.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    // The body's pose in the simulation (the transform's once synced).
    glm::vec3 position() const;

    void onEnable() override;
    void onDisable() override;

    BodySlot* slot() const { return slot_.get(); }

  private:
    std::unique_ptr<BodySlot> slot_;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    uint32_t constraints_ = kFreezeNone;
    bool kinematic_ = false;
    bool useGravity_ = true;
    glm::vec3 pendingVelocity_{0.0f};
    glm::vec3 pendingAngular_{0.0f};
    friend struct World::Impl;
};

}  // namespace plat::phys
