/*
 * Keeps the local player's touch buttons in step with the HUD and the body. start removes the
 * object on copies the client does not own, then finds the buttons, subscribes to the HUD and the
 * player, and ends with the hands layout. From there on events drive it: the HUD's gun event
 * reaches SetGunUi and the player's death reaches ResetInput.
 */
#include "game/items/MobileControlsUIHandler.h"

#include "game/player/MobileControlsHandler.h"
#include "game/player/MobileInput.h"
#include "game/player/PlayerController.h"
#include "game/ui/PlayerCanvas.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/network_view.h"

void MobileControlsUIHandler::start() {
    if (!pv) pv = getComponentInParent<plat::net::NetworkView>();
    if (!plr) plr = getComponentInParent<PlayerController>();
    // A missing view counts as not ours. Leaving before the subscriptions keeps another player's
    // copy from switching the local buttons.
    if (!pv || !pv->isMine()) {
        engine().destroy(&gameObject());
        return;
    }
    FindControls();
    if (PlayerCanvas* hud = PlayerCanvas::instance.get().get()) {
        hud->OnGunUi.subscribe(this, &MobileControlsUIHandler::SetGunUi);
    }
    if (PlayerController* player = plr.get()) {
        player->OnDeath.subscribe(this, &MobileControlsUIHandler::ResetInput);
    }
    // Sets a first layout without waiting for a HUD event; it has to follow FindControls, which
    // fills the references it switches.
    SetGunUi(false);
}

void MobileControlsUIHandler::FindControls() {
    auto* controls = engine().findObjectOfType<MobileControlsHandler>(true);
    if (!controls) return;
    plat::GameObject& root = controls->gameObject();
    // Gives null both for a missing object and for one without an Image; the reference then stays
    // unset and SetGunUi skips it.
    auto image = [&root](const char* path) -> plat::ui::Image* {
        plat::GameObject* object = root.findChild(path);
        return object ? object->getComponent<plat::ui::Image>() : nullptr;
    };
    if (!hitBtnImg) hitBtnImg = image("Fire/HitIcon");
    if (!shootBtnImg) shootBtnImg = image("Fire/ShootIcon");
    if (!reloadButton) reloadButton = root.findChild("Reload");
    if (!secondaryShootBtn) secondaryShootBtn = root.findChild("SecondaryFire");
    if (!aimButton) aimButton = root.findChild("Aim");
}

void MobileControlsUIHandler::SetGunUi(bool on) {
    if (!pv || !pv->isMine()) {
        plat::logError("called gun UI for other pv than mine");
        return;
    }
    // The two icons are opposites: with `on` true the hit icon is disabled and the shoot icon
    // enabled.
    if (plat::ui::Image* hit = hitBtnImg.get()) hit->setEnabled(!on);
    if (plat::ui::Image* shoot = shootBtnImg.get()) shoot->setEnabled(on);
    for (plat::GameObject* button :
         {secondaryShootBtn.get(), reloadButton.get(), aimButton.get()}) {
        if (button) button->setActive(on);
    }
}

void MobileControlsUIHandler::ResetInput() {
    MobileInput::ResetAll();
}

PLAT_COMPONENT(MobileControlsUIHandler) {
    type.field("hitBtnImg", &MobileControlsUIHandler::hitBtnImg)
        .field("shootBtnImg", &MobileControlsUIHandler::shootBtnImg)
        .field("reloadButton", &MobileControlsUIHandler::reloadButton)
        .field("secondaryShootBtn", &MobileControlsUIHandler::secondaryShootBtn)
        .field("aimButton", &MobileControlsUIHandler::aimButton)
        .field("pv", &MobileControlsUIHandler::pv)
        .field("plr", &MobileControlsUIHandler::plr);
}
