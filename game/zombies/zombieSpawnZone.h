#pragma once
// A zombie zone: a fixed number of places that the host fills with networked zombies in
// waves laid out on a square grid centred on the zone, and whose zombies it removes for every
// client when they die, each client showing its own zombie-death effect. A wave comes at
// start and then every spawn interval while the zone holds fewer live zombies than its
// target; the timer stands still while the zone is full. Other clients never spawn: they
// learn their zone's number and its zombies through buffered calls.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/net/network_view.h"
#include "platform/physics/collider.h"

class ZombieController;
class ZombieZone;
class zombieNetworkManager;

class zombieSpawnZone : public plat::Component {
  public:
    int maxZombies = 0;           // authored: number of places
    float spawnChance = 0.0f;     // authored percent per cell and wave; scaled at creation
    float spawnInterval = 15.0f;  // minutes between waves, set at start
    float spacing = 7.0f;
    int targetCount = 0;
    int zoneIndex = -1;
    std::shared_ptr<ZombieZone> zone;  // authored
    std::vector<plat::Ref<plat::GameObject>> allZombies;
    int liveCount = 0;  // kept by the host
    float spawnTimer = 0.0f;
    plat::Ref<ZombieController> lastController;
    plat::Ref<zombieNetworkManager> lastNetManager;
    plat::Ref<plat::phys::Collider> playerCheckBuffer[1];

    // The death event's handler on the host.
    void killZombie(uint8_t indexInZone, uint8_t type);
    void setIndex(uint8_t zoneIndex);
    void killZombieRpc(uint8_t indexInZone, uint8_t type);
    void setIndexRpc(uint8_t zoneIndex);

    void spawnWave();
    void spawnZombieAt(int place, float x, float z);

    void awake() override;
    void start() override;
    void update() override;

  private:
    bool isHost() const;
    // The dead zombie's effect by this client's setting: a ragdoll dressed like it (falling
    // back to body parts when none can be had), a burst of body parts, or nothing.
    void showDeathEffect(plat::GameObject& zombie, uint8_t type);
    bool showRagdoll(plat::GameObject& zombie, uint8_t type);
    void showBodyParts(plat::GameObject& zombie);
    plat::Ref<plat::net::NetworkView> pv_;
    bool host_ = false;
};
