#pragma once
// Item-instance ids. The counter belongs to the device and outlives scene changes: every
// item instance made on any client takes the next id from it. The component sits in the map
// scene and stays only on the host (the room's master, or single-player play), where it
// writes the counter into the world save; the host's save manager restores the counter when
// it loads the world. Ids made on other clients count on from wherever their own counter
// stands and are not coordinated with the host.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/device.h"

class InstanceIdsManager : public plat::Component {
  public:
    // The last id handed out (0 on a fresh device).
    static plat::DeviceLocal<int32_t> instance_id;

    // Adds 1 to the counter and returns it: the first id is 1. Past the largest int it wraps
    // round, as the counter in the world file does.
    static int32_t getId();

    // Writes the counter into the current world save's server data.
    void updateSave();

    void awake() override;
    void start() override;
};
