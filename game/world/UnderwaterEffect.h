#pragma once
// The look of being under water: the scene's fog and a screen overlay, both on exactly
// while the local camera is below the surface. The HUD switches it from the movement's
// head-underwater event; the fog's colour and density are the scene's own.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

class UnderwaterEffect : public plat::Component {
  public:
    plat::Ref<plat::GameObject> screenOverlay;  // authored

    void SetEffect(bool on);
};
