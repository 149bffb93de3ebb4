/*
 * Builds sets of inactive objects at awake and hands the same ones out again and again. The
 * request methods each name a pool and go through one shared rule, the ragdoll ones adding a
 * component lookup, and the blood decals draw on that rule as well. Being active is the sole mark
 * of a busy object, so a caller has to activate what it got before the next request to that pool,
 * or the same object may be handed out twice.
 */
#include "game/world/ParticleManager.h"

#include <string>

#include "game/common/LayerMasks.h"
#include "game/zombies/ZombieRagdoll.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"
#include "platform/physics/world.h"

plat::DeviceLocal<plat::Ref<ParticleManager>> ParticleManager::instance;

namespace {
// Where pooled objects wait, far below the map.
const glm::vec3 kParkingPlace(-200.0f, -200.0f, -200.0f);
}  // namespace

void ParticleManager::awake() {
    instance = plat::Ref<ParticleManager>(this);
    // The pointers refer to this component's own members. A new pool has to be entered here to be
    // filled, besides being registered at the end.
    allPools = {&bloodPool,         &zombiePartsPool,  &debrisPool,           &bloodSplattersPool,
                &zombieRagdollPool, &humanRagdollPool, &woodHitPool,          &dirtHitPool,
                &garbageExplode,    &metalHit,         &stuffingHit,          &glassExplode,
                &waterDrain,        &rockHitPool,      &tallZombieRagdollPool};
    for (pool* p : allPools)
        fill(*p);
}

// The objects are gathered in a local list and moved into the pool at the end, so particlePool
// stays unset when none could be made. A count of 10 with two failed creations gives a pool of 8.
void ParticleManager::fill(pool& p) {
    // A pool without templates or size stays unfilled, so its requests say "null pool"
    // instead of handing out nothing silently.
    if (p.particle_Count <= 0 || p.pref_particleGo.empty()) return;
    std::vector<plat::Ref<plat::GameObject>> objects;
    objects.reserve(static_cast<size_t>(p.particle_Count));
    const int templates = static_cast<int>(p.pref_particleGo.size());
    for (int i = 0; i < p.particle_Count; ++i) {
        // The draw is made for each object, so a pool with several templates holds a random mix,
        // fixed until it is filled again.
        const plat::PrefabRef& templ = templates < 2
                                           ? p.pref_particleGo[0]
                                           : p.pref_particleGo[plat::Random::Range(0, templates)];
        plat::GameObject* made = engine().instantiate(templ, kParkingPlace);
        if (!made) {
            plat::logError(describe() + ": couldn't make a pooled object from \"" + templ.name() +
                           "\"");
            continue;
        }
        // Inactive means free to request(); an object left active here would count as busy from
        // the start.
        made->setActive(false);
        objects.emplace_back(made);
    }
    if (!objects.empty()) p.particlePool = std::move(objects);
}

plat::GameObject* ParticleManager::request(pool& from) {
    if (!from.particlePool || from.particlePool->empty()) {
        plat::logWarning("null pool");
        return nullptr;
    }
    auto& objects = *from.particlePool;
    // The scan starts at the front each time, so early entries are reused the most. Entries whose
    // object is gone are skipped, and reuseIndex is not touched.
    for (const auto& object : objects) {
        if (object && !object->activeInHierarchy()) return object.get();
    }
    // Everything is busy: take the next one over. An object destroyed by someone else is
    // passed by, so a pool keeps working with what it still has.
    const int size = static_cast<int>(objects.size());
    for (int tries = 0; tries < size; ++tries) {
        // The index moves before it is used: starting from 0 with three objects, takeovers give
        // entries 1, 2, 0, 1. The object comes back still active and in its old place, so the
        // caller has to reposition it.
        from.reuseIndex = (from.reuseIndex + 1) % size;
        if (plat::GameObject* object = objects[static_cast<size_t>(from.reuseIndex)].get())
            return object;
    }
    // Reached when every entry's object has been destroyed; the bound on tries is what ends the
    // loop then.
    plat::logWarning("null pool");
    return nullptr;
}

plat::GameObject* ParticleManager::requestBloodEffect() {
    return request(bloodPool);
}
plat::GameObject* ParticleManager::requestZombieParts() {
    return request(zombiePartsPool);
}
plat::GameObject* ParticleManager::requestDebrisEffect() {
    return request(debrisPool);
}
plat::GameObject* ParticleManager::requestBloodSplatter() {
    return request(bloodSplattersPool);
}
plat::GameObject* ParticleManager::requestWoodHitEffect() {
    return request(woodHitPool);
}
plat::GameObject* ParticleManager::requestDirtHitEffect() {
    return request(dirtHitPool);
}
plat::GameObject* ParticleManager::requestMetalHitEffect() {
    return request(metalHit);
}
plat::GameObject* ParticleManager::requestWaterHitEffect() {
    return request(waterDrain);
}
plat::GameObject* ParticleManager::requestRockHitEffect() {
    return request(rockHitPool);
}

// Null means either that the pool had nothing to give or that the object lacks the component; the
// log tells which. The object is not activated here, so it still counts as free until the caller
// does that.
ZombieRagdoll* ParticleManager::ragdollFrom(pool& from) {
    plat::GameObject* object = request(from);
    if (!object) return nullptr;
    auto* ragdoll = object->getComponent<ZombieRagdoll>();
    if (!ragdoll) plat::logError(object->name() + ": pooled ragdoll without a ZombieRagdoll");
    return ragdoll;
}

ZombieRagdoll* ParticleManager::requestRagdoll() {
    return ragdollFrom(zombieRagdollPool);
}
ZombieRagdoll* ParticleManager::requestTallRagdoll() {
    return ragdollFrom(tallZombieRagdollPool);
}
ZombieRagdoll* ParticleManager::requestHumanRagdoll() {
    return ragdollFrom(humanRagdollPool);
}

// ---- blood decals ----

void ParticleManager::SplatBlood(plat::Transform& body) {
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 right(1.0f, 0.0f, 0.0f);
    const glm::vec3 forward(0.0f, 0.0f, 1.0f);
    // Starting 1.5 above the body's position keeps the sideways rays off the ground it stands on.
    const glm::vec3 origin = body.position() + up * 1.5f;
    const float a = plat::Random::Range(-2.0f, 2.0f);
    const float b = plat::Random::Range(-2.0f, 2.0f);
    // The random part leans the downward ray by up to about 43 degrees (a = b = 2 gives 2.83
    // sideways against 3 down), so repeated hits on one spot spread their decals.
    splat(origin, -up * 3.0f + right * a + forward * b);
    splat(origin, body.forward());
    splat(origin, body.right());
    splat(origin, -body.right());
    splat(origin, -body.forward());
}

void ParticleManager::splat(const glm::vec3& origin, const glm::vec3& direction) {
    plat::phys::RaycastHit hit;
    // The decal gets a fixed place in the world and is not attached to what was hit, so the mask
    // has to keep to scenery that stays put. A miss takes nothing from the pool.
    if (!plat::phys::World::current().raycast(origin, direction, hit, 2.0f,
                                              LayerMasks::staticStuffMask.get().bits))
        return;
    plat::GameObject* decal = request(bloodSplattersPool);
    if (!decal) {
        // Without decals the hit itself still goes on.
        plat::logWarning(describe() + ": no blood splat to lay");
        return;
    }
    // Marks the decal busy at once, so the next of the five splats gets another one while free
    // ones remain.
    decal->setActive(true);
    plat::Transform& t = decal->transform();
    // The object still stands at the parking place or its last hit, and lookAt works from the
    // current position, so it is moved before it is turned.
    t.setPosition(hit.point);
    t.lookAt(hit.point + hit.normal);
    // Lifted slightly off the surface so that the two do not flicker through each other.
    t.setPosition(hit.point + hit.normal * 0.02f);
    // Spins the decal about its facing axis for variety. This has to follow lookAt, which would
    // overwrite the spin.
    t.rotate(glm::vec3(0.0f, 0.0f, static_cast<float>(plat::Random::Range(0, 360))));
}

PLAT_COMPONENT(ParticleManager) {
    using P = ParticleManager;
    // For each pool just the templates and the size are authored, as recordFields lists them; the
    // made objects and the ring position are runtime state.
    type.field("bloodPool", &P::bloodPool)
        .field("zombiePartsPool", &P::zombiePartsPool)
        .field("debrisPool", &P::debrisPool)
        .field("bloodSplattersPool", &P::bloodSplattersPool)
        .field("zombieRagdollPool", &P::zombieRagdollPool)
        .field("humanRagdollPool", &P::humanRagdollPool)
        .field("woodHitPool", &P::woodHitPool)
        .field("dirtHitPool", &P::dirtHitPool)
        .field("garbageExplode", &P::garbageExplode)
        .field("metalHit", &P::metalHit)
        .field("stuffingHit", &P::stuffingHit)
        .field("glassExplode", &P::glassExplode)
        .field("waterDrain", &P::waterDrain)
        .field("rockHitPool", &P::rockHitPool)
        .field("tallZombieRagdollPool", &P::tallZombieRagdollPool);
}
