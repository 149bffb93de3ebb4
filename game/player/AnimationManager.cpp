/*
 * Drives the body's animator by parameter name and state name, and records and restores the
 * skeleton's pose. Controller changes after creation go through swapController, which saves the
 * parameters, changes the controller and writes the values back. awake captures the bones and
 * supplies a first controller if none is set; start then applies the defaults through the swap
 * path. Calls that need the body's animator check for it first and log an error when it is
 * missing.
 */
#include "game/player/AnimationManager.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {
const char* const kNoAnimator = "Animator not set or incorrect!";
const char* const kIdleHands = "IdleHands";
}  // namespace

// Logs on each failed call, so a missing animator is reported again at every use.
bool AnimationManager::hasAnimator() {
    if (playerAnimator) return true;
    plat::logError(kNoAnimator);
    return false;
}

// Clears the group first and sets the parameter last, because the parameter is usually in the list
// itself. With a group of Walk and Run, asking for Run writes Walk false, Run false, Run true. A
// parameter outside the list is still set, but later calls for that group will not clear it.
void AnimationManager::setAnimation(const std::string& parameter, const std::string& group) {
    if (!hasAnimator()) return;
    const std::vector<std::string>& names = group == "LowerBody" ? LegAnimBools : HandsAnimBools;
    for (const std::string& name : names)
        playerAnimator->setBool(name, false);
    playerAnimator->setBool(parameter, true);
}

void AnimationManager::setIdleHands() {
    if (!hasAnimator()) return;
    for (const std::string& name : HandsAnimBools)
        playerAnimator->setBool(name, false);
    playerAnimator->play(kIdleHands);
}

void AnimationManager::setDefaultAnimations() {
    // Tested before the animator, so a body without defaults returns quietly instead of logging an
    // error.
    if (!defaultAnimations) return;
    if (!hasAnimator()) return;
    swapController(defaultAnimations);
    playerAnimator->play(kIdleHands);
}

void AnimationManager::setControllerOverride(
    std::shared_ptr<const plat::media::RuntimeAnimatorController> overrideController) {
    // The fallback lets a caller pass null when an item has no override, for instance to return to
    // the defaults. Unlike setDefaultAnimations, this does not play the idle state.
    if (!overrideController) overrideController = defaultAnimations;
    // Neither an override nor defaults: keep what runs rather than leave the body without one.
    if (!overrideController) return;
    if (!hasAnimator()) return;
    swapController(std::move(overrideController));
}

void AnimationManager::setInt(const std::string& parameter, int value) {
    if (hasAnimator()) playerAnimator->setInteger(parameter, value);
}

void AnimationManager::setFloat(const std::string& parameter, float value) {
    if (hasAnimator()) playerAnimator->setFloat(parameter, value);
}

void AnimationManager::playAnimation(const std::string& state) {
    if (hasAnimator()) playerAnimator->play(state);
}

void AnimationManager::playCameraEffect(const std::string& state) {
    // The camera animator is optional, so its absence is not logged.
    if (!cameraAnimator || !cameraAnimator->gameObject().activeInHierarchy()) return;
    cameraAnimator->play(state);
}

void AnimationManager::ResetBonePositions() {
    RestoreBone(rootBone);
}

// Callers must have checked the animator already. The save has to come before setController, since
// it reads names and values from the controller still in place; the restore has to come after it,
// to write them into the new one.
void AnimationManager::swapController(
    std::shared_ptr<const plat::media::RuntimeAnimatorController> next) {
    SaveParameters();
    playerAnimator->setController(std::move(next));
    RestoreParameters();
}

void AnimationManager::SaveParameters() {
    // The lists are emptied first so that they hold one swap's values only; otherwise names from
    // earlier controllers would be written back too.
    intParams_.clear();
    floatParams_.clear();
    boolParams_.clear();
    for (const plat::media::AnimatorParameter& p : playerAnimator->parameters()) {
        switch (p.type) {
            case plat::media::AnimatorParameterType::Float:
                floatParams_.emplace_back(p.name, playerAnimator->getFloat(p.name));
                break;
            case plat::media::AnimatorParameterType::Int:
                intParams_.emplace_back(p.name, playerAnimator->getInteger(p.name));
                break;
            case plat::media::AnimatorParameterType::Bool:
                boolParams_.emplace_back(p.name, playerAnimator->getBool(p.name));
                break;
            case plat::media::AnimatorParameterType::Trigger:
                break;  // a pending trigger belongs to the controller it was set on
        }
    }
}

void AnimationManager::RestoreParameters() {
    for (const auto& [name, value] : intParams_)
        playerAnimator->setInteger(name, value);
    for (const auto& [name, value] : floatParams_)
        playerAnimator->setFloat(name, value);
    for (const auto& [name, value] : boolParams_)
        playerAnimator->setBool(name, value);
}

// Walks the hierarchy depth first and records local transforms, so each bone is stored relative to
// its parent and the pose does not depend on where the body stands.
void AnimationManager::CaptureBone(boneData& bone, plat::GameObject& object) {
    bone._thisBone = plat::Ref<plat::GameObject>(&object);
    bone.localPos = object.transform().localPosition();
    bone.localRot = object.transform().localRotation();
    bone.childBones.clear();
    // Sized before the recursion: the references passed down point into this vector and would
    // dangle if it grew during the loop.
    bone.childBones.resize(object.children().size());
    for (size_t i = 0; i < object.children().size(); ++i) {
        CaptureBone(bone.childBones[i], *object.children()[i]);
    }
}

// Restores only what was captured. Objects added to the skeleton later are not touched, and an
// unassigned root makes the whole call do nothing.
void AnimationManager::RestoreBone(const boneData& bone) {
    plat::GameObject* object = bone._thisBone.get();
    if (!object) return;  // a destroyed bone takes its recorded children with it
    object->transform().setLocalPosition(bone.localPos);
    object->transform().setLocalRotation(bone.localRot);
    for (const boneData& child : bone.childBones)
        RestoreBone(child);
}

void AnimationManager::awake() {
    if (plat::GameObject* root = rootBone._thisBone.get()) {
        CaptureBone(rootBone, *root);
    } else {
        plat::logWarning(describe() + ": rootBone: variable not assigned!");
    }
    // Components that start before this one (the movement's "Grounded") already write
    // parameters; give them the defaults' parameters from the first frame on.
    if (playerAnimator && !playerAnimator->controller() && defaultAnimations) {
        // Set directly, without the swap, because there is no earlier controller whose values need
        // carrying over.
        playerAnimator->setController(defaultAnimations);
    }
}

void AnimationManager::start() {
    // Goes through the swap, so parameters written between awake and this call are saved and put
    // back.
    setDefaultAnimations();
    // Subscribe ResetBonePositions to the body's death event (after standing up).
}

// The root bone is registered through its setter, so only the object reference is authored and the
// captured pose stays runtime data.
PLAT_COMPONENT(AnimationManager) {
    type.field("playerAnimator", &AnimationManager::playerAnimator)
        .field("HandsAnimBools", &AnimationManager::HandsAnimBools)
        .field("LegAnimBools", &AnimationManager::LegAnimBools)
        .field("defaultAnimations", &AnimationManager::defaultAnimations)
        .field("cameraAnimator", &AnimationManager::cameraAnimator)
        .field("punchAnimDamagePoint", &AnimationManager::punchAnimDamagePoint)
        .field("punchAnimDuration", &AnimationManager::punchAnimDuration)
        .field("rootBone", &AnimationManager::setRootBone);
}
