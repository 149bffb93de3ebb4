#pragma once
// The map's effect pools, one set per client: hit effects, blood, body parts and ragdolls are
// made once when the map loads and handed out on request, so nothing is created or destroyed
// during play. A request gives the first object that is not active; when every object is
// busy it takes them over in ring order, so the number of simultaneous effects of a kind is
// bounded by its pool's size. The caller places and activates what it gets; effects switch
// themselves off when they end, ragdolls stay until handed out again.
//
// Also lays blood decals on the static scenery around a hit body (five short rays). Nothing
// here travels over the network.

#include <array>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/field.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"

class ZombieRagdoll;

class ParticleManager : public plat::Component {
  public:
    // One pool: its templates (one drawn per object when there are several) and size are
    // authored; the objects exist once it is filled.
    struct pool {
        std::vector<plat::PrefabRef> pref_particleGo;
        int particle_Count = 0;
        std::optional<std::vector<plat::Ref<plat::GameObject>>> particlePool;  // none: unfilled
        int reuseIndex = 0;  // the entry handed out by the last takeover
    };

    pool bloodPool;
    pool zombiePartsPool;
    pool debrisPool;
    pool bloodSplattersPool;
    pool zombieRagdollPool;
    pool humanRagdollPool;
    pool woodHitPool;
    pool dirtHitPool;
    pool garbageExplode;  // filled, never handed out
    pool metalHit;
    pool stuffingHit;   // filled, never handed out
    pool glassExplode;  // filled, never handed out
    pool waterDrain;
    pool rockHitPool;
    pool tallZombieRagdollPool;

    // Every pool, in the order they are filled.
    std::array<pool*, 15> allPools{};

    static plat::DeviceLocal<plat::Ref<ParticleManager>> instance;

    plat::GameObject* requestBloodEffect();
    plat::GameObject* requestZombieParts();
    plat::GameObject* requestDebrisEffect();
    plat::GameObject* requestBloodSplatter();
    plat::GameObject* requestWoodHitEffect();
    plat::GameObject* requestDirtHitEffect();
    plat::GameObject* requestMetalHitEffect();
    plat::GameObject* requestWaterHitEffect();
    plat::GameObject* requestRockHitEffect();
    ZombieRagdoll* requestRagdoll();
    ZombieRagdoll* requestTallRagdoll();
    ZombieRagdoll* requestHumanRagdoll();

    // Blood decals on the static scenery around the body: under it (with a random sideways
    // part) and along its four horizontal axes, each only where a short ray meets a surface.
    void SplatBlood(plat::Transform& body);

    // The pool rule: the first free object in array order, else the next one in ring order;
    // nothing (logged "null pool") for a pool that was never filled.
    static plat::GameObject* request(pool& from);

    void awake() override;

  private:
    void fill(pool& p);
    void splat(const glm::vec3& origin, const glm::vec3& direction);
    ZombieRagdoll* ragdollFrom(pool& from);
};

inline plat::RecordFields<ParticleManager::pool> recordFields(ParticleManager::pool*) {
    return plat::RecordFields<ParticleManager::pool>()
        .field("pref_particleGo", &ParticleManager::pool::pref_particleGo)
        .field("particle_Count", &ParticleManager::pool::particle_Count);
}
