#pragma once
// Joints between this object's rigid body and a connected one, for ragdolls. The joint's
// frame is `anchor` and `axis` (twist / hinge axis) in this object's local space, with
// `swingAxis` as the second axis; the connected body's frame is taken from the bodies'
// relative pose when the joint first becomes active and kept afterwards. Without a
// connected body the joint holds this body to its place in the world.

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace plat::phys {

class RigidBody;
struct JointSlot;

class Joint : public Component {
  public:
    Joint();
    ~Joint() override;

    Ref<RigidBody> connectedBody() const { return connected_; }
    void setConnectedBody(RigidBody* body);
    void setConnectedBodyRef(Ref<RigidBody> body) { setConnectedBody(body.get()); }
    glm::vec3 anchor() const { return anchor_; }
    void setAnchor(const glm::vec3& anchor);
    glm::vec3 axis() const { return axis_; }
    void setAxis(const glm::vec3& axis);
    glm::vec3 swingAxis() const { return swingAxis_; }
    void setSwingAxis(const glm::vec3& axis);
    // Whether the two bodies still collide with each other (off by default).
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool on);
    // Active in the world (both bodies present).
    bool active() const;

    void onEnable() override;
    void onDisable() override;

    JointSlot* slot() const { return slot_.get(); }

  protected:
    void settingsChanged();  // the world rebuilds the constraint

  private:
    std::unique_ptr<JointSlot> slot_;
    Ref<RigidBody> connected_;
    glm::vec3 anchor_{0.0f};
    glm::vec3 axis_{1.0f, 0.0f, 0.0f};
    glm::vec3 swingAxis_{0.0f, 1.0f, 0.0f};
    bool enableCollision_ = false;
};

// A ball joint with a swing cone and a twist range about `axis`, in degrees: the usual
// limb joint of a ragdoll.
class ConeTwistJoint : public Joint {
  public:
    std::string typeName() const override { return "CharacterJoint"; }
    float swingSpan1() const { return swing1_; }
    float swingSpan2() const { return swing2_; }
    float twistSpan() const { return twist_; }
    void setLimits(float swingSpan1, float swingSpan2, float twistSpan);

  private:
    float swing1_ = 40.0f;
    float swing2_ = 40.0f;
    float twist_ = 20.0f;
};

// A hinge about `axis`, optionally limited to [minAngle, maxAngle] degrees.
class HingeJoint : public Joint {
  public:
    std::string typeName() const override { return "HingeJoint"; }
    bool useLimits() const { return useLimits_; }
    float minAngle() const { return min_; }
    float maxAngle() const { return max_; }
    void setLimits(float minAngle, float maxAngle);  // turns limits on
    void clearLimits();

  private:
    bool useLimits_ = false;
    float min_ = 0.0f;
    float max_ = 0.0f;
};

}  // namespace plat::phys
