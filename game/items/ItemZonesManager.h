#pragma once
// The map's loot zones: it finds them once at start (in the scene's declaration order, the
// same on every device), has the host number them for everybody, knows the holding zone on
// every client, and on the host refills every zone on a fixed interval. Drops, a player's or
// a dead zombie's, come through it into the holding zone; without one they are lost.

#include <vector>

#include <glm/vec3.hpp>

#include "game/items/ItemInstance.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"

class ItemSpawnZone;

class ItemZonesManager : public plat::Component {
  public:
    static plat::DeviceLocal<plat::Ref<ItemZonesManager>> instance;

    std::vector<plat::Ref<ItemSpawnZone>> allZones;
    plat::Ref<ItemSpawnZone> holdingZone;
    float respawnMinutes = 15.0f;  // from the settings at creation
    float respawnTimer = 0.0f;     // host only, seconds

    // Places a dropped item in the holding zone, shown on every client; with no holding zone
    // (or no item) nothing happens and the item is gone.
    void addItemToHolding(ItemInstancePtr item, glm::vec3 position);
    // The host's refill of every zone, the holding zone included.
    void respawnAllZones();
    // Puts an object into a zone's slot (no game code calls it).
    void setItemIndex(plat::GameObject* object, int slot, int zone);

    void awake() override;
    void start() override;
    void update() override;

  private:
    void collectZones();
    bool isHost() const;
};
