/*
 * Drives the current render settings' fog and the overlay object from one flag. The fog is set
 * first, so a missing overlay costs a warning but not the fog.
 */
#include "game/world/UnderwaterEffect.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/media/render_settings.h"

void UnderwaterEffect::SetEffect(bool on) {
    plat::media::RenderSettings::current().fog = on;
    if (plat::GameObject* overlay = screenOverlay.get()) {
        overlay->setActive(on);
    } else {
        plat::logWarning(describe() + ": screenOverlay: variable not assigned!");
    }
}

PLAT_COMPONENT(UnderwaterEffect) {
    type.field("screenOverlay", &UnderwaterEffect::screenOverlay);
}
