/*
 * Switches two effect objects on and off from the movement controller's water events. Waking
 * checks ownership, finds the controller and subscribes the two handlers, which do all later work.
 */
#include "game/player/PlayerParticles.h"

#include "game/player/FirstPersonController.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/network_view.h"

void PlayerParticles::awake() {
    auto* view = getComponentInParent<plat::net::NetworkView>();
    if (!view || !view->isMine()) return;
    if (!fpscontroller) {
        // The search starts at the parent so that a controller beside this object is found as
        // well, not just one below it.
        plat::GameObject* body = gameObject().parent() ? gameObject().parent() : &gameObject();
        fpscontroller = body->getComponentInChildren<FirstPersonController>();
    }
    FirstPersonController* movement = fpscontroller.get();
    if (!movement || !waterCircles || !underwaterEffects) {
        plat::logWarning(describe() + ": variable not assigned! The particles are removed");
        engine().destroy(&gameObject());
        return;
    }
    movement->OnBodyUnderwater.subscribe(this, &PlayerParticles::SetBodyUnderwater);
    movement->OnHeadUnderwater.subscribe(this, &PlayerParticles::SetHeadUnderwater);
    underwaterEffects->setActive(false);
}

void PlayerParticles::SetBodyUnderwater(bool in) {
    if (waterCircles) waterCircles->setActive(in);
}

void PlayerParticles::SetHeadUnderwater(bool under) {
    // Going under hides the ripples. Coming up shows them only while still swimming; otherwise
    // they are left as the body handler set them.
    if (under || FirstPersonController::swimming.get()) {
        if (waterCircles) waterCircles->setActive(!under);
    }
    if (underwaterEffects) underwaterEffects->setActive(under);
}

PLAT_COMPONENT(PlayerParticles) {
    type.field("waterCircles", &PlayerParticles::waterCircles)
        .field("underwaterEffects", &PlayerParticles::underwaterEffects)
        .field("fpscontroller", &PlayerParticles::fpscontroller);
}
