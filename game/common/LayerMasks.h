#pragma once
// The map's collision masks. The map scene authors five sets of layers on one component;
// when it is created it copies them into five statics that hit rays, ground snapping and
// proximity checks read. The statics keep the last map's values until the next map sets them.

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/layers.h"

class LayerMasks : public plat::Component {
  public:
    // Authored.
    plat::LayerMask staticStuffMask_serialized;  // fixed scenery
    plat::LayerMask shootLayer_serialized;       // everything a hit ray may strike
    plat::LayerMask _zombiesOnly;
    plat::LayerMask _playersOnly;
    plat::LayerMask _terrainOnly;

    // What the rest of the game reads.
    static plat::DeviceLocal<plat::LayerMask> staticStuffMask;
    static plat::DeviceLocal<plat::LayerMask> shootLayerMask;
    static plat::DeviceLocal<plat::LayerMask> zombiesOnly;
    static plat::DeviceLocal<plat::LayerMask> playersOnly;
    static plat::DeviceLocal<plat::LayerMask> terrainOnly;

    void awake() override;
};
