#include "game/player/PoseManager.h"

#include "game/player/AnimationManager.h"
#include "game/player/FirstPersonController.h"
#include "game/player/MobileInput.h"
#include "game/player/SpeedMultipliers.h"
#include "game/save/PlayerProfile.h"
#include "game/save/SaveLoadManager.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace {
const char* const kNotAssigned = "variable not assigned!";

bool known(PlayerPose pose) {
    return pose == PlayerPose::stand || pose == PlayerPose::crouch;
}
}  // namespace

void PoseManager::missing(const char* field) const {
    plat::logWarning(describe() + ": " + field + ": " + kNotAssigned);
}

const std::string& PoseManager::modifierName(PlayerPose pose) {
    keyBuilder = "pose";
    keyBuilder += std::to_string(static_cast<int>(pose));
    return keyBuilder;
}

void PoseManager::SetPose(PlayerPose pose) {
    if (!known(pose)) {
        plat::logWarning(describe() + ": unknown pose " + std::to_string(static_cast<int>(pose)) +
                         " ignored");
        return;
    }
    if (pose == currentPose) return;
    if (currentPose != PlayerPose::stand) {
        // Take the stance's own speed modifier back and free the pitch again.
        if (speedControl)
            speedControl->RemoveMultiplier(modifierName(currentPose));
        else
            missing("speedControl");
        if (fpsControl) {
            fpsControl->lookLimitUp = 90.0f;
            fpsControl->lookLimitDown = -90.0f;
        } else {
            missing("fpsControl");
        }
    }
    currentPose = pose;
    if (pose == PlayerPose::crouch) {
        if (speedControl)
            speedControl->AddMultiplier(modifierName(pose), crouchSpeedLoss);
        else
            missing("speedControl");
    }
    if (animator)
        animator->setInt(poseParam, static_cast<int>(pose));
    else
        missing("animator");
    OnPoseChange(pose);
}

void PoseManager::HandleStanceInput() {
    // Neither flag is cleared here: the movement consumes the jump, and sprint stays set
    // while the run button is held or locked.
    if (MobileInput::jumpInput.get() || MobileInput::sprintInput.get()) SetPose(PlayerPose::stand);
    if (MobileInput::poseInput.get()) {
        SetPose(static_cast<PlayerPose>((static_cast<int>(currentPose) + 1) % 2));
        MobileInput::poseInput = false;
    }
}

void PoseManager::SavePose() {
    PlayerProfile::current->pose = static_cast<int32_t>(currentPose);
}

void PoseManager::LoadPose() {
    SetPose(static_cast<PlayerPose>(PlayerProfile::current->pose));
}

void PoseManager::HandleDeath() {
    SetPose(PlayerPose::stand);
}

void PoseManager::start() {
    pv = plat::Ref<plat::net::NetworkView>(getComponentInParent<plat::net::NetworkView>());
    if (!pv) {
        missing("pv");
        return;
    }
    owner_ = pv->isMine();
    if (!owner_) return;  // the body's copies on other clients stay inert
    // Subscribe HandleDeath to the body's death event (after the effects go off).
    // Subscribe the zombie alerter's SetPose (same body) to OnPoseChange.
    if (SaveLoadManager* saves = SaveLoadManager::instance->get()) {
        saves->onDataSave.subscribe(this, &PoseManager::SavePose);
    }
}

void PoseManager::update() {
    if (owner_) HandleStanceInput();
}

PLAT_COMPONENT(PoseManager) {
    type.field("crouchSpeedLoss", &PoseManager::crouchSpeedLoss)
        .field("speedControl", &PoseManager::speedControl)
        .field("animator", &PoseManager::animator)
        .field("fpsControl", &PoseManager::fpsControl);
}
