/*
 * Switches the owner's view between two camera objects and keeps the third-person camera's place
 * in step with swimming. The perspective button reaches switchPerspective through update, and the
 * water event reaches OnSwimming; both place the camera through PlaceThirdPersonCamera. The poses
 * recorded in start are what later switches return to, so start must run before the first switch.
 */
#include "game/player/PerspectiveManager.h"

#include "game/player/FirstPersonController.h"
#include "game/player/MobileInput.h"
#include "game/player/TPSCameraScript.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/net/network_view.h"

plat::DeviceLocal<int> PerspectiveManager::perspective{1};

void PerspectiveManager::awake() {
    pv = getComponent<plat::net::NetworkView>();
}

bool PerspectiveManager::isMine() const {
    return pv && pv->isMine();
}

void PerspectiveManager::start() {
    if (!isMine()) return;
    if (!fpsCam || !tpsCam || !playerGfx) {
        plat::logWarning(describe() + ": cameras or model: variable not assigned!");
        return;
    }
    // Both cameras are set outright, so the view begins in first person whatever the scene had
    // active.
    tpsCam->setActive(false);
    fpsCam->setActive(true);
    perspective = 1;
    tpsCameraTransform = tpsCam.get();
    tpsCameraScript = tpsCam->getComponent<TPSCameraScript>();
    gfxLocalPosition = playerGfx->transform().localPosition();
    gfxLocalRotation = playerGfx->transform().localRotation();
    tpsCameraLocalPosition = tpsCam->transform().localPosition();
    if (FirstPersonController* movement = fpsController.get())
        movement->OnBodyUnderwater.subscribe(this, &PerspectiveManager::OnSwimming);
}

void PerspectiveManager::update() {
    // Ownership is tested first, so a remote copy never uses up the local player's button press.
    if (!isMine() || !MobileInput::perspectiveInput.get()) return;
    // Cleared before the switch, so one press gives one switch.
    MobileInput::perspectiveInput = false;
    switchPerspective();
}

void PerspectiveManager::PlaceThirdPersonCamera(bool swimming) {
    // Without an authored swimming place the camera keeps its land position in water too.
    glm::vec3 p = swimming && swimmingCameraPos ? swimmingCameraPos->transform().localPosition()
                                                : tpsCameraLocalPosition;
    if (plat::GameObject* camera = tpsCameraTransform.get())
        camera->transform().setLocalPosition(p);
    // The script holds its own copy of the camera position, so both are written together.
    if (TPSCameraScript* script = tpsCameraScript.get()) script->localCamPos = p;
}

void PerspectiveManager::switchPerspective() {
    if (!fpsCam || !tpsCam || !playerGfx) return;
    // The active camera, not the perspective number, decides the direction of the switch.
    if (fpsCam->activeSelf()) {
        tpsCam->setActive(true);
        fpsCam->setActive(false);
        // Read at the moment of the switch, because OnSwimming ignores water changes in first
        // person.
        PlaceThirdPersonCamera(FirstPersonController::swimming.get());
        if (TPSCameraScript* script = tpsCameraScript.get()) script->playerBody = playerGfx.get();
        perspective = 3;
    } else {
        // The model may have been moved by the camera script in third person, so its recorded pose
        // is put back.
        playerGfx->transform().setLocalPosition(gfxLocalPosition);
        playerGfx->transform().setLocalRotation(gfxLocalRotation);
        tpsCam->setActive(false);
        fpsCam->setActive(true);
        perspective = 1;
    }
    // Raised last, so listeners find the cameras and the static value already changed.
    OnPerspSwitch(perspective.get());
}

void PerspectiveManager::OnSwimming(bool swimming) {
    if (perspective.get() != 3) return;
    PlaceThirdPersonCamera(swimming);
}

void PerspectiveManager::onEnable() {
    if (plat::GameObject* model = playerGfx.get()) model->setActive(true);
}

void PerspectiveManager::onDisable() {
    if (plat::GameObject* model = playerGfx.get()) model->setActive(false);
}

PLAT_COMPONENT(PerspectiveManager) {
    type.field("fpsCam", &PerspectiveManager::fpsCam)
        .field("tpsCam", &PerspectiveManager::tpsCam)
        .field("playerGfx", &PerspectiveManager::playerGfx)
        .field("fpsController", &PerspectiveManager::fpsController)
        .field("swimmingCameraPos", &PerspectiveManager::swimmingCameraPos);
}
