#pragma once
// Angles between directions, in degrees.

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace plat {

// The unsigned angle between two directions, 0..180; 0 when either is (almost) zero.
inline float angleBetween(const glm::vec3& from, const glm::vec3& to) {
    const float lengths = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (lengths < 1e-15f) return 0.0f;
    const float cosine = std::clamp(glm::dot(from, to) / lengths, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

// The angle from one direction to another about an axis: positive when the cross product of
// the two points along the axis (or lies across it), negative otherwise.
inline float signedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    const float angle = angleBetween(from, to);
    return glm::dot(glm::cross(from, to), axis) >= 0.0f ? angle : -angle;
}

}  // namespace plat
