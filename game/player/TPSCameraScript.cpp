/*
 * Eases the body model toward its target each frame and keeps the third-person camera clear of
 * obstacles. On land the pivot also follows the upper-body bone; while swimming that step is left
 * out. The easing comes first because it sets the target position that the collision step uses,
 * and the pose it ends with is stored as the next frame's starting point.
 */
#include "game/player/TPSCameraScript.h"

#include <algorithm>
#include <cmath>

#include "game/common/LayerMasks.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/GameSettings.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/world.h"

namespace {

// The sum of the axis distances, a cheap measure without a square root; it is never less than the
// straight distance.
float axisGap(const glm::vec3& a, const glm::vec3& b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z);
}

// Linear interpolation of rotations along the shorter way, normalised.
glm::quat lerpRotation(glm::quat a, glm::quat b, float t) {
    // A quaternion and its negative are the same rotation, but blending across a negative dot
    // product would turn the long way round.
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(a * (1.0f - t) + b * t);
}

}  // namespace

void TPSCameraScript::awake() {
    cameraTransform = &gameObject();
    pivot = gameObject().parent();
}

void TPSCameraScript::onEnable() {
    // Takes the model's present pose, so that easing after a re-enable does not start from one
    // stored before the camera was switched off.
    if (plat::GameObject* model = playerBody.get()) {
        lastBodyPosition = model->transform().position();
        lastBodyRotation = model->transform().rotation();
    }
}

void TPSCameraScript::start() {
    localCamPos = transform().localPosition();
    if (GameSettings::potatoMode.get()) collisionCheckInterval = 7;
    if (FirstPersonController* movement = fpsController.get())
        movement->OnBodyUnderwater.subscribe(this, &TPSCameraScript::SetUnderwater);
}

void TPSCameraScript::SetUnderwater(bool under) {
    isUnderwater = under;
}

void TPSCameraScript::update() {
    if (isUnderwater) {
        FollowTargetSwimming();
    } else {
        FollowTarget();
    }
}

void TPSCameraScript::EaseModel() {
    plat::GameObject* model = playerBody.get();
    plat::GameObject* target = targetTransform.get();
    if (!model || !target) return;
    plat::Transform& m = model->transform();
    // Undoes whatever moved the model since the last frame; without this the easing would start
    // from the moved pose and the smoothing would be lost.
    m.setPositionAndRotation(lastBodyPosition, lastBodyRotation);
    targetPosition = target->transform().position();
    glm::quat targetRotation = target->transform().rotation();
    glm::vec3 at = m.position();
    // With smoothSpeed 0.2, a gap above 0.1 is eased: t is 0.2 at 60 frames a second and 0.4 at
    // 30. The clamp stops a long frame from overshooting. Smaller gaps snap both position and
    // rotation, which ends the approach.
    if (axisGap(targetPosition, at) > smoothSpeed * 0.5f) {
        float t = std::clamp(smoothSpeed * plat::Time::deltaTime() * 60.0f, 0.0f, 1.0f);
        smoothedPosition = at + (targetPosition - at) * t;
        m.setPositionAndRotation(smoothedPosition, lerpRotation(m.rotation(), targetRotation, t));
    } else {
        m.setPositionAndRotation(targetPosition, targetRotation);
    }
}

void TPSCameraScript::RememberModelPose() {
    if (plat::GameObject* model = playerBody.get()) {
        lastBodyPosition = model->transform().position();
        lastBodyRotation = model->transform().rotation();
    }
}

void TPSCameraScript::CheckCollisionThisFrame() {
    // At least 1, since a zero interval would divide by zero. An interval of 7 casts on frames 0,
    // 7, 14 and so on; between them the camera keeps its local position.
    auto interval = static_cast<uint64_t>(std::max(collisionCheckInterval, 1));
    if (plat::Time::frameCount() % interval == 0) UpdateCameraCollision(targetPosition);
}

void TPSCameraScript::FollowTarget() {
    EaseModel();
    plat::GameObject* model = playerBody.get();
    plat::GameObject* bone = upperBody.get();
    plat::GameObject* p = pivot.get();
    if (model && bone && p) {
        // The bone's position is converted to the model's space and used as the pivot's local
        // position. Pitch comes from the bone, yaw and roll from the camera's own local angles.
        p->transform().setLocalPosition(
            model->transform().inverseTransformPoint(bone->transform().position()));
        glm::vec3 own = transform().localEulerAngles();
        p->transform().setLocalEulerAngles(
            glm::vec3(bone->transform().localEulerAngles().x, own.y, own.z));
    }
    RememberModelPose();
    CheckCollisionThisFrame();
}

void TPSCameraScript::FollowTargetSwimming() {
    EaseModel();
    RememberModelPose();
    CheckCollisionThisFrame();
}

void TPSCameraScript::UpdateCameraCollision(const glm::vec3& target) {
    plat::GameObject* p = pivot.get();
    if (!p) return;
    // The unobstructed spot, found from the starting local offset under the pivot's current pose,
    // so an earlier pull-in does not shorten the ray.
    glm::vec3 wanted = p->transform().transformPoint(localCamPos);
    glm::vec3 origin = p->transform().position();
    glm::vec3 v = wanted - origin;
    float length = glm::length(v);
    plat::phys::RaycastHit hit;
    bool blocked =
        length > 0.00001f && plat::phys::World::current().raycast(
                                 origin, v, hit, length, LayerMasks::staticStuffMask.get().bits);
    if (blocked) {
        glm::vec3 n = v / length;
        // Stops 0.25 short of the surface: a hit 3 units out puts the camera at 2.75. If that is
        // within 0.5 of the target, it goes half a unit from the target along the ray instead.
        glm::vec3 place = hit.point - n * 0.25f;
        if (glm::length(target - place) < 0.5f) place = target + n * 0.5f;
        transform().setPosition(place);
        return;
    }
    // With the way clear the camera returns at once, without easing. The squared threshold equals
    // a distance of 0.00001 and skips needless writes.
    glm::vec3 gap = transform().localPosition() - localCamPos;
    if (glm::dot(gap, gap) >= 1e-10f) transform().setLocalPosition(localCamPos);
}

PLAT_COMPONENT(TPSCameraScript) {
    type.field("playerBody", &TPSCameraScript::playerBody)
        .field("targetTransform", &TPSCameraScript::targetTransform)
        .field("upperBody", &TPSCameraScript::upperBody)
        .field("smoothSpeed", &TPSCameraScript::smoothSpeed)
        .field("fpsController", &TPSCameraScript::fpsController)
        .field("collisionCheckInterval", &TPSCameraScript::collisionCheckInterval);
}
