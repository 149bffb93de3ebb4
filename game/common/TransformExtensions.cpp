/*
 * Resets a transform's local values; the quaternion lists w first, so (1, 0, 0, 0) means no turn.
 */
#include "game/common/TransformExtensions.h"

void TransformExtensions::ResetLocal(plat::Transform& transform) {
    transform.setLocalPosition(glm::vec3(0.0f));
    transform.setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    transform.setLocalScale(glm::vec3(1.0f));
}
