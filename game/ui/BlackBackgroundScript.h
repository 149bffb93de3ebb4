#pragma once
// The menu's black underlay: fades toward its shown opacity or toward clear, 5% of the gap
// each frame (not by frame time), and rests once within 0.07 of its target, so a hidden
// underlay keeps a faint shade. Authored at alpha 0 and not a pointer target.

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"

class BlackBackgroundScript : public plat::Component {
  public:
    float enabledAlpha = 0.8f;  // authored: the opacity when shown

    plat::Ref<plat::ui::Image> overlayImage;
    float targetAlpha = 0.0f;
    float currentAlpha = 0.0f;
    plat::Color overlayColor{0.0f, 0.0f, 0.0f, 0.0f};

    void setBlackOveraly(bool on);

    void awake() override;
    void update() override;
};
