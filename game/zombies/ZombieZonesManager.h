#pragma once
// The map's zombie zones: it numbers them (the host tells every client, buffered), keeps on
// every client the registry from a zombie's zone number and place to its object, and looks
// up attire materials. Zones are found in the scene's declaration order, the same on every
// device, and looked up by their position in that list.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"
#include "platform/media/material.h"

class zombieSpawnZone;

class ZombieZonesManager : public plat::Component {
  public:
    std::vector<plat::Ref<zombieSpawnZone>> allZombieZones;

    static plat::DeviceLocal<plat::Ref<ZombieZonesManager>> instance;

    // Host: each zone's number is its position in the list, told to every client, buffered.
    void numberZones();
    void setZombieIndex(plat::GameObject* zombie, int indexInZone, int zoneIndex);
    // Null (and a log line) for a zone or attire the client does not have.
    plat::media::MaterialPtr GetMaterialFromZone(int zoneIndex, int attire);

    // Wakes after the zones of its load (its registered priority), so it finds them all.
    void awake() override;
};
