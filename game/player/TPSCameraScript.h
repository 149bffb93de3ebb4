#pragma once
// The third-person camera, a child of a pivot on the body. While it is active the visible
// body model trails the real body (it is put back where it stood last frame and eased
// toward its target pose with a frame-rate-normalised factor), the pivot follows the upper
// body, and every few frames a ray from the pivot pulls the camera in front of static
// scenery. Swimming leaves the pivot where it is.
//
// Limits: it listens to the water only from its first activation on, so a water change
// before the first switch to third person is seen at the next change.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

class FirstPersonController;

class TPSCameraScript : public plat::Component {
  public:
    plat::Ref<plat::GameObject> playerBody;       // the model that is smoothed
    plat::Ref<plat::GameObject> targetTransform;  // the pose the model follows
    plat::Ref<plat::GameObject> upperBody;        // the bone the pivot follows
    float smoothSpeed = 0.2f;                     // easing factor per 1/60 s, authored
    plat::Ref<FirstPersonController> fpsController;
    glm::vec3 localCamPos{0.0f};     // the camera's wanted place under the pivot
    int collisionCheckInterval = 3;  // frames between collision checks
    bool isUnderwater = false;
    plat::Ref<plat::GameObject> cameraTransform;  // this object
    plat::Ref<plat::GameObject> pivot;            // its parent
    glm::vec3 targetPosition{0.0f};
    glm::vec3 smoothedPosition{0.0f};
    glm::vec3 lastBodyPosition{0.0f};
    glm::quat lastBodyRotation{1.0f, 0.0f, 0.0f, 0.0f};

    // The body-underwater handler: swimming follow mode.
    void SetUnderwater(bool under);
    // Puts the camera in front of the first static obstacle between the pivot and its wanted
    // place, or back at that place when nothing is in the way.
    void UpdateCameraCollision(const glm::vec3& target);

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;

  private:
    // Steps 1-4 of the follow: the model eased toward its target.
    void EaseModel();
    void RememberModelPose();
    void FollowTarget();
    void FollowTargetSwimming();
    void CheckCollisionThisFrame();
};
