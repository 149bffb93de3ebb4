/*
 * Eases an image's alpha toward the target that the switch sets, keeping the colour captured at
 * awake and replacing only its alpha.
 */
#include "game/ui/BlackBackgroundScript.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

void BlackBackgroundScript::awake() {
    overlayImage = plat::Ref<plat::ui::Image>(gameObject().getComponent<plat::ui::Image>());
    if (plat::ui::Image* image = overlayImage.get()) {
        overlayColor = image->color;
        overlayColor.a = 0.0f;
    }
    currentAlpha = 0.0f;
}

void BlackBackgroundScript::setBlackOveraly(bool on) {
    targetAlpha = on ? enabledAlpha : 0.0f;
}

void BlackBackgroundScript::update() {
    // Rising from 0 to 0.8, the alpha goes 0.04, 0.078 and so on, and stops once it is at about
    // 0.73; the image is not written again until the target changes.
    if (std::fabs(currentAlpha - targetAlpha) <= 0.07f) return;
    currentAlpha += (targetAlpha - currentAlpha) * 0.05f;
    if (plat::ui::Image* image = overlayImage.get()) {
        plat::Color c = overlayColor;
        c.a = currentAlpha;
        image->color = c;
    }
}

PLAT_COMPONENT(BlackBackgroundScript) {
    type.field("enabledAlpha", &BlackBackgroundScript::enabledAlpha)
        .operation("setBlackOveraly", &BlackBackgroundScript::setBlackOveraly);
}
