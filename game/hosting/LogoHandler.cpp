/*
 * At awake, puts the androidLogo sprite on the assigned image, or on this object's own image when
 * none is assigned, and does nothing without either.
 */
#include "game/hosting/LogoHandler.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

void LogoHandler::awake() {
    if (!logoImage)
        logoImage = plat::Ref<plat::ui::Image>(gameObject().getComponent<plat::ui::Image>());
    if (logoImage) logoImage->sprite = androidLogo;
}

PLAT_COMPONENT(LogoHandler) {
    type.field("logoImage", &LogoHandler::logoImage)
        .field("androidLogo", &LogoHandler::androidLogo)
        .field("iphoneLogo", &LogoHandler::iphoneLogo);
}
