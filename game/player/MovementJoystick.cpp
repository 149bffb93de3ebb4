/*
 * Turns one finger into the move axis and sprint flag of MobileInput. An update either follows the
 * tracked finger or, with none tracked or running locked, writes the resting axis and looks for a
 * new touch. A touch is taken up by TryBeginTouch, steered by Follow on later frames and ended by
 * Release, which stops the player or hands over to LockRun. A locked run leaves isTracking set, so
 * the two flags are read together. The home position taken in awake must exist before start works
 * out the activation radius.
 */
#include "game/player/MovementJoystick.h"

#include <glm/geometric.hpp>

#include "game/common/GameUtils.h"
#include "game/hosting/ServerNotificationsManager.h"
#include "game/player/MobileInput.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/ui/event_system.h"

using plat::ui::TouchPhase;

void MovementJoystick::awake() {
    rectTransform = getComponent<plat::ui::RectTransform>();
    if (!rectTransform) {
        plat::logError(describe() + ": variable not assigned! (rectangle)");
        return;
    }
    SetActive(runButton, false);
    SetEnabled(unlockedImage, false);
    // Kept as the home position: LockRun moves the rectangle, and the activation test and the next
    // touch both go back to this value.
    startPosition = rectTransform->position();
}

void MovementJoystick::start() {
    UpdateRange();
    // Touches on the chat's input box never move the player.
    if (ServerNotificationsManager* chat = ServerNotificationsManager::instance->get()) {
        if (plat::ui::InputField* input = chat->chatInput.get())
            chatBoxRect = input->getComponent<plat::ui::RectTransform>();
    }
}

void MovementJoystick::UpdateRange() {
    if (!runButton) {
        plat::logError(describe() + ": variable not assigned! (run button)");
        return;
    }
    // With a screen 1080 pixels high and the run button 300 above the base, the radius is 300 -
    // 120 = 180. A result below zero lets no touch start the joystick, since a distance is never
    // negative.
    float screenHeight = static_cast<float>(plat::ui::Input::current().screenHeight());
    activationRadius = std::abs(runButton->position().y - startPosition.y) - screenHeight / 9.0f;
}

void MovementJoystick::update() {
    if (!rectTransform) return;
    const auto& input = plat::ui::Input::current();
    if (isTracking && !runLocked) {
        // Tested before the finger is looked up, so a finger lifted under an open screen is
        // noticed on the first update after the screen closes. Release then judges it by the last
        // position followed.
        if (MobileInput::uiModeActive()) {
            SetMoveInput(glm::vec2(0.0f));
            return;
        }
        const plat::ui::Touch* touch = input.findTouch(fingerId);
        if (!touch) {
            Release();
            return;
        }
        Follow(*touch);
        // A lifted finger is followed on its last frame and released at once: its id may
        // come down again elsewhere on the next frame.
        if (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) Release();
        return;
    }
    // This also runs on the frame a new touch is taken up, so the finger's own direction reaches
    // the axis one update later.
    SetMoveInput(runLocked ? glm::vec2(0.0f, 1.0f) : glm::vec2(0.0f));
    if (!MobileInput::uiModeActive()) TryBeginTouch(input);
}

void MovementJoystick::Follow(const plat::ui::Touch& touch) {
    currentTouch = touch;
    glm::vec2 d = touch.position - rectTransform->position();
    // The offset is passed on in pixels, and SetMoveInput scales it to length 1. With a dead zone
    // of 10, an offset of (30, 40) has length 50 and becomes (0.6, 0.8).
    SetMoveInput(glm::length(d) > minimumDist ? d : glm::vec2(0.0f));
    if (handle) handle->setPosition(touch.position);
    MobileInput::sprintInput =
        runButton && glm::distance(touch.position, runButton->position()) <= runButtonRange;
}

void MovementJoystick::Release() {
    // Uses the stored touch because the finger may already be gone from the input.
    if (runButton &&
        glm::distance(currentTouch.position, runButton->position()) <= runButtonRange) {
        LockRun();
        return;
    }
    if (handle) handle->setPosition(rectTransform->position());
    SetMoveInput(glm::vec2(0.0f));
    SetActive(runButton, false);
    isTracking = false;
    fingerId = -1;
}

void MovementJoystick::LockRun() {
    // Set again here because Release can arrive without a Follow on the same frame.
    MobileInput::sprintInput = true;
    runLocked = true;
    rectTransform->setPosition(glm::vec2(runButton->position().x, startPosition.y));
    if (handle) handle->setPosition(runButton->position());
    SetEnabled(lockedImage, true);
    SetEnabled(unlockedImage, false);
}

void MovementJoystick::TryBeginTouch(const plat::ui::Input& input) {
    for (const plat::ui::Touch& touch : input.touches()) {
        // Fingers already down are passed over, so sliding onto the base does not start the
        // joystick.
        if (touch.phase != TouchPhase::Began) continue;
        if (glm::distance(touch.position, startPosition) > activationRadius) continue;
        if (OverWidget(touch.position)) continue;
        if (GameUtils::IsPointInRect(touch.position, chatBoxRect.get())) continue;
        fingerId = touch.fingerId;
        currentTouch = touch;
        // Ends a locked run: without this, update would keep writing full forward and never follow
        // the finger.
        runLocked = false;
        MobileInput::sprintInput = false;
        SetEnabled(lockedImage, false);
        SetEnabled(unlockedImage, true);
        isTracking = true;
        SetActive(runButton, true);
        // Undoes the shift made by LockRun, so directions are measured from the home position
        // again.
        rectTransform->setPosition(startPosition);
        if (handle) handle->setPosition(touch.position);
        return;
    }
}

// Whether another HUD widget (an object on the "UI" layer) is under the point. The touch's
// own position is tested: the platform's pointer follows only the first finger.
bool MovementJoystick::OverWidget(glm::vec2 screenPoint) const {
    plat::GameObject* widget = nullptr;
    return PlayerCanvas::IsPointerOverUIElement(
        plat::ui::EventSystem::of(engine().device()).raycastAll(screenPoint), widget);
}

void MovementJoystick::SetMoveInput(glm::vec2 input) {
    // Guards the division: a zero vector has no direction and would give NaN.
    float length = glm::length(input);
    MobileInput::SetMoveAxis(length <= 0.00001f ? glm::vec2(0.0f) : input / length);
}

void MovementJoystick::SetActive(const plat::Ref<plat::ui::RectTransform>& rect, bool active) {
    if (rect) rect->gameObject().setActive(active);
}

void MovementJoystick::SetEnabled(const plat::Ref<plat::ui::Image>& image, bool enabled) {
    if (image) image->setEnabled(enabled);
}

PLAT_COMPONENT(MovementJoystick) {
    type.field("handle", &MovementJoystick::handle)
        .field("runButton", &MovementJoystick::runButton)
        .field("runButtonRange", &MovementJoystick::runButtonRange)
        .field("minimumDist", &MovementJoystick::minimumDist)
        .field("lockedImage", &MovementJoystick::lockedImage)
        .field("unlockedImage", &MovementJoystick::unlockedImage)
        .field("chatBoxRect", &MovementJoystick::chatBoxRect)
        .operation("UpdateRange", &MovementJoystick::UpdateRange);
}
