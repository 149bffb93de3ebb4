/*
 * Follows one finger and publishes its movement as the shared look delta. A frame without a
 * tracked finger only searches for one, so movement is first published on the frame after the
 * touch is picked up.
 */
#include "game/player/LookArea.h"

#include "game/player/MobileInput.h"
#include "platform/core/registry.h"

using plat::ui::TouchPhase;

void LookArea::awake() {
    const auto& input = plat::ui::Input::current();
    areaMinX = static_cast<float>(input.screenWidth()) * 0.5f;
    areaMaxX = static_cast<float>(input.screenWidth());
}

void LookArea::update() {
    if (MobileInput::uiModeActive()) {
        MobileInput::lookDelta = glm::vec2(0.0f);
        return;
    }
    const auto& input = plat::ui::Input::current();
    if (!isTracking) {
        TryBeginTouch(input);
        return;
    }
    // A lifted finger counts as gone on the frame it is lifted: the same finger id may be
    // put down again elsewhere on the next frame.
    const plat::ui::Touch* touch = input.findTouch(fingerId);
    bool lifted =
        !touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled;
    // A missing touch already counts as lifted, so the position is read only when a touch exists.
    if (lifted || !inArea(touch->position.x)) {
        // The searching frames that follow do not write the delta, so a value left here would keep
        // turning the view.
        MobileInput::lookDelta = glm::vec2(0.0f);
        isTracking = false;
        fingerId = -1;
        return;
    }
    currentTouch = *touch;
    // A movement of (3, -2) pixels becomes (30, 20).
    MobileInput::lookDelta =
        glm::vec2(touch->deltaPosition.x * 10.0f, -touch->deltaPosition.y * 10.0f);
}

void LookArea::TryBeginTouch(const plat::ui::Input& input) {
    for (const plat::ui::Touch& touch : input.touches()) {
        // Requiring the Began phase means a finger that slides in from the left half is not picked
        // up.
        if (touch.phase != TouchPhase::Began || !inArea(touch.position.x)) continue;
        fingerId = touch.fingerId;
        currentTouch = touch;
        isTracking = true;
        return;
    }
}

PLAT_COMPONENT(LookArea) {}
