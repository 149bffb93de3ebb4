#pragma once
// The pose of a game object: local position, rotation and scale under its parent.
// Conventions: y up, x right, z forward; Euler angles in degrees, applied z, then x, then y,
// read back in [0, 360); a positive x angle pitches the forward axis down.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace plat {

class GameObject;

namespace euler {
glm::quat toQuat(const glm::vec3& degrees);
glm::vec3 fromQuat(const glm::quat& rotation);  // each angle in [0, 360)
}  // namespace euler

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    glm::vec3 localEulerAngles() const { return euler::fromQuat(localRotation_); }
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        changed();
    }
    void setLocalRotation(const glm::quat& r) {
        localRotation_ = glm::normalize(r);
        changed();
    }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        changed();
    }
    void setLocalEulerAngles(const glm::vec3& e) {
        localRotation_ = euler::toQuat(e);
        changed();
    }

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const { return euler::fromQuat(rotation()); }
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& r);
    void setEulerAngles(const glm::vec3& e) { setRotation(euler::toQuat(e)); }
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& r);

    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }

    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    glm::vec3 transformPoint(const glm::vec3& p) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 transformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 inverseTransformDirection(const glm::vec3& d) const {
        return glm::inverse(rotation()) * d;
    }

    void translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }
    // Turns about the object's own axes by Euler degrees.
    void rotate(const glm::vec3& degrees) {
        setLocalRotation(localRotation_ * euler::toQuat(degrees));
    }
    // Points forward at a world position, keeping the given up direction as near as possible.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Tells the engine's transform observers (physics re-syncs only what moved).
    void changed();

  private:
    GameObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

}  // namespace plat
