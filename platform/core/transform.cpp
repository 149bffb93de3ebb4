/*
 * Converts between Euler degrees and quaternions, and works out world poses from local ones. Only
 * the local pose is stored: world reads climb the parent chain on every call, so a moved parent
 * shows in its children at once. World setters convert into the parent's space, store the local
 * result and then notify through changed().
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace plat {

namespace euler {

namespace {
// fmod keeps the sign, so -90 stays -90 and becomes 270 here; 450 becomes 90.
float wrap360(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    if (w < 0.0f) w += 360.0f;
    // Tiny negative values can round up to exactly 360.
    if (w >= 360.0f) w = 0.0f;
    return w;
}
}  // namespace

glm::quat toQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;  // z first, then x, then y
}

// Reads the angles off the turned axes: forward.y is -sin x, and the other terms share a factor
// cos x that atan2 cancels. x comes out within 90 degrees of level before wrapping, so (100, 0, 0)
// reads back as (80, 180, 180), the same turn.
glm::vec3 fromQuat(const glm::quat& rotation) {
    glm::quat q = glm::normalize(rotation);
    glm::vec3 f = q * glm::vec3(0, 0, 1);
    glm::vec3 u = q * glm::vec3(0, 1, 0);
    glm::vec3 r = q * glm::vec3(1, 0, 0);
    // Rounding can push the sine just past 1, where asin gives NaN.
    float sinX = glm::clamp(-f.y, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y, z;
    // Here cos x is nearly zero and y and z turn about the same axis, so only their combination is
    // known: (90, 30, 10) reads back as (90, 20, 0).
    if (std::abs(sinX) > 0.99999f) {
        // Looking straight up or down: the turn about the vertical all goes into y.
        x = sinX > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-r.z, r.x);
        z = 0.0f;
    } else {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

}  // namespace euler

void Transform::changed() {
    owner_.engine().device().notifyTransformChanged(owner_);
}

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

glm::mat4 Transform::localToWorld() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
    Transform* p = parent();
    return p ? p->localToWorld() * local : local;
}

glm::vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::rotation() const {
    Transform* p = parent();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

// Multiplies per axis and ignores rotation, so it is inexact when a turned child sits under an
// uneven scale.
glm::vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const glm::vec3& p) {
    Transform* par = parent();
    // Inverts the parent's matrix, so no scale up the chain may be zero.
    localPosition_ = par ? par->inverseTransformPoint(p) : p;
    changed();
}

void Transform::setRotation(const glm::quat& r) {
    Transform* par = parent();
    localRotation_ = glm::normalize(par ? glm::inverse(par->rotation()) * r : r);
    changed();
}

void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    // Observers are notified twice, first with the new position and the old rotation.
    setPosition(p);
    setRotation(r);
}

glm::vec3 Transform::transformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorld() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocal() * glm::vec4(p, 1.0f));
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target closer than a millionth of a unit gives no direction; the rotation stays and nobody
    // is notified.
    if (glm::dot(dir, dir) < 1e-12f) return;
    // Scaled by its largest part first: the squared length of a far direction overflows.
    const float largest = std::max({std::abs(dir.x), std::abs(dir.y), std::abs(dir.z)});
    if (!std::isfinite(largest)) return;
    dir = glm::normalize(dir / largest);
    glm::vec3 up = worldUp;
    // Looking along the up direction would make the cross product below vanish, so z stands in for
    // the default y.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    // Build a basis with forward = dir (left-handed: right = up x forward).
    glm::vec3 right = glm::normalize(glm::cross(up, dir));
    glm::vec3 realUp = glm::cross(dir, right);
    glm::mat3 basis(right, realUp, dir);
    setRotation(glm::quat_cast(basis));
}

}  // namespace plat
