#pragma once
// The movement joystick on the left of the HUD. A touch that begins within the activation
// radius of the base (and not on another HUD widget or inside the chat box) is followed:
// the move axis points from the base to the finger, of unit length beyond the dead zone and
// zero inside it, so speed never depends on how far the knob is pulled; the run button shows
// while a finger is down, and the finger on it sprints. Lifting the finger on the run button
// locks running forward until the next joystick touch, also while a screen is open;
// lifting it elsewhere stops. While a screen is open the axis is zero (the followed finger
// stays followed). Input being disabled for typing does not stop the joystick.

#include <glm/vec2.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/input.h"
#include "platform/ui/rect_transform.h"

class MovementJoystick : public plat::Component {
  public:
    // Authored.
    plat::Ref<plat::ui::RectTransform> handle;     // the knob
    plat::Ref<plat::ui::RectTransform> runButton;  // hidden until a touch starts
    float runButtonRange = 80.0f;                  // pixels
    float minimumDist = 10.0f;                     // pixels: the dead zone
    plat::Ref<plat::ui::Image> lockedImage;
    plat::Ref<plat::ui::Image> unlockedImage;
    // The chat box: touches inside it never start the joystick. Taken from the chat when
    // one is in the scene; without one there is no excluded rectangle.
    plat::Ref<plat::ui::RectTransform> chatBoxRect;

    // Run time.
    plat::Ref<plat::ui::RectTransform> rectTransform;
    glm::vec2 startPosition{0.0f};
    float activationRadius = 0.0f;
    bool isTracking = false;
    bool runLocked = false;
    int fingerId = -1;
    plat::ui::Touch currentTouch;

    void awake() override;
    void start() override;
    void update() override;

    // The activation radius from the run button's height above the base.
    void UpdateRange();

  private:
    void Follow(const plat::ui::Touch& touch);
    void Release();
    void LockRun();
    void TryBeginTouch(const plat::ui::Input& input);
    bool OverWidget(glm::vec2 screenPoint) const;
    static void SetMoveInput(glm::vec2 input);
    static void SetActive(const plat::Ref<plat::ui::RectTransform>& rect, bool active);
    static void SetEnabled(const plat::Ref<plat::ui::Image>& image, bool enabled);
};
