#pragma once
// The look area: the right half of the screen. The first finger that comes down there
// becomes the look finger, and its movement each frame is the look delta (pixels x 10,
// y negated) until it is lifted or leaves the half. Widgets under the finger are not
// tested, so a finger that starts on a button on the right half still looks around. While
// a screen is open the delta is zero, but the finger stays tracked and resumes afterwards.
// The half is measured once, when the area is made.

#include "platform/core/component.h"
#include "platform/ui/input.h"

class LookArea : public plat::Component {
  public:
    float areaMinX = 0.0f;
    float areaMaxX = 0.0f;
    bool isTracking = false;
    int fingerId = -1;
    plat::ui::Touch currentTouch;

    void awake() override;
    void update() override;

  private:
    void TryBeginTouch(const plat::ui::Input& input);
    bool inArea(float x) const { return x > areaMinX && x < areaMaxX; }
};
