#pragma once
// A zombie's identity on every client: its place in its zone, the zone's number and the
// attire drawn for it. The host sets it right after making the zombie and tells the other
// clients, buffered, so late joiners register live zombies and dress them the same way.

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/media/material.h"
#include "platform/media/skinned_mesh_renderer.h"
#include "platform/net/network_view.h"

class zombieNetworkManager : public plat::Component {
  public:
    plat::Ref<plat::net::NetworkView> pv;
    int indexInZone = -1;
    int zoneIndex = 0;
    plat::Ref<plat::media::SkinnedMeshRenderer> rend;  // authored; material 1 is the clothing
    int attireIndex = 0;
    std::vector<plat::media::MaterialPtr> materials;

    // Host: here at once, then the other clients, buffered.
    void setIndex(int indexInZone, int zoneIndex, int attire);
    void setIndexRpc(int32_t indexInZone, int32_t zoneIndex, int32_t attire);
    void setAttireRpc();

    void awake() override;
};
