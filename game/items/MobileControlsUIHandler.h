#pragma once
// Swaps the on-screen action buttons between the hands layout (punch and melee icon on the
// primary button) and the gun layout (shoot icon, with the reload, second shoot and aim
// buttons shown) whenever the HUD switches the gun display, and clears the touch input when
// the player dies. It sits on a child object of its own on the player body, because on every
// copy but the owner's it removes that object.
//
// Limits: the buttons live in the map's controls, not in the body; references left unset are
// looked up there once at start by their names under the controls' object ("Fire/HitIcon",
// "Fire/ShootIcon", "Reload", "SecondaryFire", "Aim").

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/ui/image.h"

class PlayerController;
namespace plat::net {
class NetworkView;
}

class MobileControlsUIHandler : public plat::Component {
  public:
    // Authored.
    plat::Ref<plat::ui::Image> hitBtnImg;    // the punch and melee icon of the primary button
    plat::Ref<plat::ui::Image> shootBtnImg;  // its shoot icon
    plat::Ref<plat::GameObject> reloadButton;
    plat::Ref<plat::GameObject> secondaryShootBtn;
    plat::Ref<plat::GameObject> aimButton;
    plat::Ref<plat::net::NetworkView> pv;  // the body's
    plat::Ref<PlayerController> plr;       // the body's

    // The HUD's OnGunUi: the gun layout while a gun is held, else the hands layout.
    void SetGunUi(bool on);
    // The body's OnDeath: the touch input cleared but a pending aim press.
    void ResetInput();

    void start() override;

  private:
    void FindControls();
};
