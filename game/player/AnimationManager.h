#pragma once
// The one gateway through which game code drives the player body's animator. It switches
// mutually exclusive boolean states in two groups (upper body and lower body), sets integer
// and float parameters, plays states directly, swaps the controller for a held item's
// override set without losing parameter values, plays short effects on the first-person
// camera's own animator, and puts the skeleton back into the pose it had at creation when the
// player dies. It runs on every copy of the body; which copies call it is up to the callers,
// and it sends nothing over the network itself.
//
// Limits: "Standing" is a name of both groups, so switching one group clears it in the
// other; a controller swap carries ints, floats and bools over by name, never triggers.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/media/animator.h"
#include "platform/media/animator_controller.h"

class AnimationManager : public plat::Component {
  public:
    // One bone of the skeleton as it was captured, with its children in child order.
    struct boneData {
        plat::Ref<plat::GameObject> _thisBone;
        glm::vec3 localPos{0.0f};
        glm::quat localRot{1.0f, 0.0f, 0.0f, 0.0f};
        std::vector<boneData> childBones;  // empty for a bone without children
    };

    // Authored.
    plat::Ref<plat::media::Animator> playerAnimator;
    std::vector<std::string> HandsAnimBools;  // the upper-body group's booleans
    std::vector<std::string> LegAnimBools;    // the lower-body group's booleans
    std::shared_ptr<plat::media::AnimatorController> defaultAnimations;
    plat::Ref<plat::media::Animator> cameraAnimator;  // the first-person camera rig's
    float punchAnimDamagePoint = 0.25f;               // seconds into a punch when it hits
    float punchAnimDuration = 0.6f;                   // seconds a punch lasts
    boneData rootBone;  // its `_thisBone` is authored; the rest is captured at creation

    // The authored root bone (the skeleton's top object).
    void setRootBone(plat::Ref<plat::GameObject> bone) { rootBone._thisBone = std::move(bone); }

    // Every boolean of the group false, then `parameter` true. "LowerBody" names the legs'
    // group; any other text the hands'.
    void setAnimation(const std::string& parameter, const std::string& group);
    // Every upper-body boolean false, then the state "IdleHands".
    void setIdleHands();
    // Back to `defaultAnimations` (values kept), then "IdleHands"; nothing without it.
    void setDefaultAnimations();
    // A held item's override set (values kept); no override means `defaultAnimations`.
    void setControllerOverride(
        std::shared_ptr<const plat::media::RuntimeAnimatorController> overrideController);
    void setInt(const std::string& parameter, int value);
    void setFloat(const std::string& parameter, float value);
    void playAnimation(const std::string& state);
    // Plays a state on the camera's animator when there is one and its object is active.
    void playCameraEffect(const std::string& state);
    // The skeleton back to its captured pose (the death handler).
    void ResetBonePositions();

    // The values saved by the last controller swap, in the animator's parameter order.
    const std::vector<std::pair<std::string, int>>& savedInts() const { return intParams_; }
    const std::vector<std::pair<std::string, float>>& savedFloats() const { return floatParams_; }
    const std::vector<std::pair<std::string, bool>>& savedBools() const { return boolParams_; }

    void awake() override;
    void start() override;

  private:
    bool hasAnimator();
    void swapController(std::shared_ptr<const plat::media::RuntimeAnimatorController> next);
    void SaveParameters();
    void RestoreParameters();
    static void CaptureBone(boneData& bone, plat::GameObject& object);
    static void RestoreBone(const boneData& bone);

    std::vector<std::pair<std::string, int>> intParams_;
    std::vector<std::pair<std::string, float>> floatParams_;
    std::vector<std::pair<std::string, bool>> boolParams_;
};
