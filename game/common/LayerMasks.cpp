/*
 * Publishes the authored masks through statics, so that readers need no reference to the
 * component. The copy runs one way and once, in awake: later changes to the component's fields do
 * not reach the statics.
 */
#include "game/common/LayerMasks.h"

#include "platform/core/registry.h"

plat::DeviceLocal<plat::LayerMask> LayerMasks::staticStuffMask;
plat::DeviceLocal<plat::LayerMask> LayerMasks::shootLayerMask;
plat::DeviceLocal<plat::LayerMask> LayerMasks::zombiesOnly;
plat::DeviceLocal<plat::LayerMask> LayerMasks::playersOnly;
plat::DeviceLocal<plat::LayerMask> LayerMasks::terrainOnly;

void LayerMasks::awake() {
    staticStuffMask = staticStuffMask_serialized;
    shootLayerMask = shootLayer_serialized;
    zombiesOnly = _zombiesOnly;
    playersOnly = _playersOnly;
    terrainOnly = _terrainOnly;
}

// Only the authored members are registered; the statics get their values from awake.
PLAT_COMPONENT(LayerMasks) {
    type.field("staticStuffMask_serialized", &LayerMasks::staticStuffMask_serialized)
        .field("shootLayer_serialized", &LayerMasks::shootLayer_serialized)
        .field("_zombiesOnly", &LayerMasks::_zombiesOnly)
        .field("_playersOnly", &LayerMasks::_playersOnly)
        .field("_terrainOnly", &LayerMasks::_terrainOnly);
}
