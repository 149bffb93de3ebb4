#include "game/items/Recoil.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/player/FirstPersonController.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace {

float clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Interpolation of vectors that turns the direction along the great arc and changes the
// length linearly; a zero end has no direction, so that case moves in a straight line.
glm::vec3 slerpVector(const glm::vec3& a, const glm::vec3& b, float t) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
    glm::vec3 da = a / la, db = b / lb;
    float cosine = std::clamp(glm::dot(da, db), -1.0f, 1.0f);
    float angle = std::acos(cosine) * t;
    glm::vec3 ortho = db - da * cosine;
    if (glm::dot(ortho, ortho) < 1e-12f) {
        if (cosine > 0.0f) return da * (la + (lb - la) * t);
        // Opposite directions have no one arc: go along the line, so a kick that swings
        // back through zero stays in its own axis.
        return a + (b - a) * t;
    }
    ortho = glm::normalize(ortho);
    glm::vec3 direction = da * std::cos(angle) + ortho * std::sin(angle);
    return direction * (la + (lb - la) * t);
}

}  // namespace

void Recoil::start() {
    ResetRecoil();
}

void Recoil::ResetRecoil() {
    currentRotation = glm::vec3(0.0f);
    targetRotation = glm::vec3(0.0f);
    returnOffset = glm::vec3(0.0f);
}

void Recoil::AddRecoil(float multiplier) {
    if (!std::isfinite(multiplier)) multiplier = 0.0f;
    float pitch = plat::Random::Range(0.0f, recoil.x) * multiplier;
    float yaw = plat::Random::Range(-recoil.y / 2.0f, recoil.y / 2.0f);
    glm::vec3 kick(pitch, yaw, 0.0f);
    targetRotation += kick;
    returnOffset += kick;
}

void Recoil::update() {
    float dt = plat::Time::deltaTime();
    float t = clamp01(returnSpeed * dt);
    targetRotation += (-returnOffset - targetRotation) * t;
    float u = clamp01(returnSpeed * dt * 1.3f);
    returnOffset += (glm::vec3(0.0f) - returnOffset) * u;
    currentRotation = slerpVector(currentRotation, targetRotation,
                                  clamp01(snappiness * plat::Time::fixedDeltaTime()));

    if (FirstPersonController* look = fpsControl.get()) look->rotationX += currentRotation.x;
    currentRotation.z = 0.0f;
    if (plat::GameObject* target = recoilTarget.get()) {
        glm::vec3 e = target->transform().localEulerAngles();
        target->transform().setLocalEulerAngles(glm::vec3(e.x + currentRotation.x, e.y, e.z));
    }
    if (plat::GameObject* body = playerBody.get()) {
        // Adding to the world yaw is a turn about the world's vertical, whatever the pitch.
        plat::Transform& b = body->transform();
        b.setRotation(glm::angleAxis(glm::radians(currentRotation.y), glm::vec3(0, 1, 0)) *
                      b.rotation());
    }
}

PLAT_COMPONENT(Recoil) {
    type.field("recoilTarget", &Recoil::recoilTarget)
        .field("playerBody", &Recoil::playerBody)
        .field("recoil", &Recoil::recoil)
        .field("snappiness", &Recoil::snappiness)
        .field("returnSpeed", &Recoil::returnSpeed)
        .field("fpsControl", &Recoil::fpsControl);
}
