#pragma once
// The single-player flag: true while the player has chosen single-player play, which runs in
// the multiplayer package's offline mode. The component only reports a finished switch.

#include "platform/core/component.h"
#include "platform/core/device.h"

class OfflineMode : public plat::Component {
  public:
    static plat::DeviceLocal<bool> offline;

    void awake() override;
};
