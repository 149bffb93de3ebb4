#pragma once
// The minimap: a camera high above the local player, looking straight down and turned with
// the player's facing so that it points up on the map, and the canvas that shows its
// picture. Both start hidden whatever the scene says; the HUD switches them (for the map
// items the player carries, or for good in a world with a permanent minimap). Nothing
// follows before a local player exists.

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/ui/canvas.h"

class MinimapScript : public plat::Component {
  public:
    plat::Ref<plat::GameObject> cam;  // the minimap camera (authored); its height is kept
    plat::Ref<plat::ui::Canvas> ui;   // shows the camera's picture (authored)
    bool active = false;

    // The local player's body; set when the player spawns.
    static plat::DeviceLocal<plat::Ref<plat::GameObject>> localPlayer;

    // Shows or hides the camera and the canvas; nothing when already in that state.
    void SetMinimap(bool on);

    void awake() override;
    void update() override;
};
