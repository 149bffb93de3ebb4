/*
 * Fills a zone with zombies on the host and clears them away on every client when they die. start
 * fixes the target and runs the first wave, update times the later ones, and spawnWave picks free
 * places for spawnZombieAt to fill. A zombie's onDeath event leads to killZombie, which sends
 * killZombieRpc to show the effect, remove the zombie and free the place. A place is an index into
 * allZombies, and the same number identifies the zombie in the death call.
 */
#include "game/zombies/zombieSpawnZone.h"

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "game/common/LayerMasks.h"
#include "game/ui/GameSettings.h"
#include "game/world/ParticleManager.h"
#include "game/zombies/ZombieController.h"
#include "game/zombies/ZombieRagdoll.h"
#include "game/zombies/ZombieZone.h"
#include "game/zombies/ZombieZonesManager.h"
#include "game/zombies/zombieNetworkManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_world.h"
#include "platform/net/client.h"
#include "platform/net/rpc.h"
#include "platform/physics/world.h"

namespace {

constexpr float kPlayerNearRadius = 10.0f;
constexpr float kNavSearchRadius = 15.0f;
constexpr int kWalkableAreaMask = 1;

// Single precision, halves to the even neighbour.
int roundHalfEven(float v) {
    return static_cast<int>(std::nearbyintf(v));
}

}  // namespace

void zombieSpawnZone::awake() {
    pv_ = getComponent<plat::net::NetworkView>();
    // Sized on every client, not just the host, because setIndexRpc registers zombies by place
    // there too. A negative maxZombies gives a zone without places.
    allZombies.assign(size_t(std::max(maxZombies, 0)), plat::Ref<plat::GameObject>());
    // Scaled here so that start computes the target from the final chance. Zones with one or two
    // places keep the authored value.
    if (maxZombies > 2) spawnChance *= GameSettings::zombieSpawnChanceFactor.get();
}

bool zombieSpawnZone::isHost() const {
    return host_;
}

void zombieSpawnZone::start() {
    host_ = engine().device().subsystem<plat::net::Client>().isMasterClient();
    if (!host_) return;
    // A map loaded before this device became the host (the single-player demo) numbers its
    // zones now, before any zombie names its zone.
    if (zoneIndex < 0) {
        // This numbers the listed zones in one go, so those that start later find their number set
        // and skip this.
        if (ZombieZonesManager* zones = ZombieZonesManager::instance.get().get())
            zones->numberZones();
    }
    spawnInterval = GameSettings::zombieSpawnInterval.get();
    // With a chance of 50 and 5 places this is 2.5, rounded to 2; with 7 places it is 3.5, rounded
    // to 4.
    targetCount = roundHalfEven(spawnChance * 0.01f * static_cast<float>(maxZombies));
    // A chance over 100 % would aim past the zone's places.
    targetCount = std::clamp(targetCount, 0, std::max(maxZombies, 0));
    spawnWave();
}

void zombieSpawnZone::update() {
    if (!isHost() || liveCount >= targetCount) return;
    spawnTimer += plat::Time::deltaTime();
    // Minutes to seconds: an interval of 15 means 900. The timer restarts even if the wave places
    // no zombie.
    if (spawnTimer >= spawnInterval * 60.0f) {
        spawnTimer = 0.0f;
        spawnWave();
    }
}

void zombieSpawnZone::spawnWave() {
    if (!zone) return;
    // Side of the smallest square with room for targetCount cells: for 5 the root is about 2.24,
    // so n is 3 and cells 0 to 4 of the 9 are used.
    int n = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(targetCount))));
    if (n <= 0) return;
    const plat::Transform& tr = transform();
    glm::vec3 p = tr.position();
    glm::vec3 f = tr.forward();
    glm::vec3 r = tr.right();
    // Half the grid's width back along both axes: with n = 3 and spacing 7 that is 10.5 each way.
    glm::vec3 corner = p - (f * spacing + r * spacing) * static_cast<float>(n) * 0.5f;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            int s = i * n + j;
            // Cell numbers grow along a row, so the rest of this row is past the target too; later
            // rows stop at their first cell.
            if (s >= targetCount) break;
            if (liveCount >= targetCount) return;
            // The index is in range because s is below targetCount, which start clamped to the
            // number of places.
            if (allZombies[size_t(s)]) continue;
            int g = plat::Random::Range(0, 101);
            // The comparison is strict: a chance of 30 passes on a draw of 29 and fails on 30, and
            // a chance of 0 never passes.
            if (!(spawnChance > static_cast<float>(g))) continue;
            // A random shift of up to one spacing on each axis breaks up the grid while keeping
            // the zombie in its own cell.
            float u = plat::Random::Range(0.0f, spacing);
            float v = plat::Random::Range(0.0f, spacing);
            glm::vec3 at = corner + r * spacing * static_cast<float>(i) +
                           f * spacing * static_cast<float>(j) + r * u + f * v;
            spawnZombieAt(s, at.x, at.z);
        }
    }
}

void zombieSpawnZone::spawnZombieAt(int place, float x, float z) {
    if (place < 0 || size_t(place) >= allZombies.size()) {
        plat::logWarning(describe() + ": spawn at place " + std::to_string(place) +
                         " outside the zone ignored");
        return;
    }
    glm::vec3 point{x, transform().position().y, z};
    for (auto& slot : playerCheckBuffer)
        slot = nullptr;
    // One slot is enough, since a single player within the radius cancels the spawn. The place
    // stays empty until a later wave tries it.
    if (plat::phys::World::current().overlapSphere(point, kPlayerNearRadius, playerCheckBuffer,
                                                   LayerMasks::playersOnly.get().bits) > 0) {
        return;
    }
    plat::nav::NavHit ground =
        plat::nav::samplePosition(point, kNavSearchRadius, kWalkableAreaMask);
    if (!ground.hit) return;
    float yaw = plat::Random::Range(0.0f, 360.0f);
    glm::quat rotation = glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    plat::net::Client& client = engine().device().subsystem<plat::net::Client>();
    plat::GameObject* zombie =
        client.instantiateRoomObject(zone->zombiePrefab.name(), ground.position, rotation);
    auto* controller = zombie ? zombie->getComponent<ZombieController>() : nullptr;
    if (!controller) {
        plat::logError("Error spawning new zombie");
        // Without a controller there is no onDeath to free the place later, so the object goes
        // before it takes one.
        if (zombie) client.destroy(zombie);
        return;
    }
    allZombies[size_t(place)] = zombie;
    lastNetManager = zombie->getComponent<zombieNetworkManager>();
    lastController = controller;
    controller->onDeath.subscribe(this, &zombieSpawnZone::killZombie);
    if (zombieNetworkManager* identity = lastNetManager.get()) {
        int attires = static_cast<int>(zone->zombieAttires.size());
        // With no attires authored 0 is sent; the material lookup then finds nothing and the
        // template's look stays.
        identity->setIndex(place, zoneIndex, attires > 0 ? plat::Random::Range(0, attires) : 0);
    }
    // Counted before the agent check, because a removal through killZombie subtracts one again.
    liveCount += 1;
    plat::nav::NavMeshAgent* agent = controller->_agent.get();
    if (!agent || !agent->isOnNavMesh()) {
        killZombie(static_cast<uint8_t>(place), static_cast<uint8_t>(ZombieType::tall));
        zombie->setActive(false);
    }
}

void zombieSpawnZone::killZombie(uint8_t indexInZone, uint8_t type) {
    if (pv_) {
        pv_->rpc("killZombieRpc", plat::net::RpcTarget::All,
                 {plat::Value::byte(indexInZone), plat::Value::byte(type)});
    } else {
        killZombieRpc(indexInZone, type);
    }
}

void zombieSpawnZone::killZombieRpc(uint8_t indexInZone, uint8_t type) {
    if (indexInZone >= allZombies.size()) {
        plat::logWarning(describe() + ": kill for place " + std::to_string(indexInZone) +
                         " outside the zone ignored");
        return;
    }
    plat::GameObject* zombie = allZombies[indexInZone].get();
    // A repeated call for an emptied place stops here, so liveCount is not lowered twice for one
    // zombie.
    if (!zombie) return;  // already removed
    // Has to precede the removal: the effect reads the zombie's position, rotation and materials.
    showDeathEffect(*zombie, type);
    if (isHost()) {
        engine().device().subsystem<plat::net::Client>().destroy(zombie);
    } else {
        zombie->setActive(false);
    }
    // Every client frees the place, so a stale copy never blocks it.
    allZombies[indexInZone] = nullptr;
    liveCount -= 1;
}

void zombieSpawnZone::showDeathEffect(plat::GameObject& zombie, uint8_t type) {
    // Each client shows the effect its own setting asks for; an unknown setting shows none.
    switch (GameSettings::zombieDeathType.get()) {
        case DeathEffectType::ragdoll:
            if (!showRagdoll(zombie, type)) showBodyParts(zombie);
            break;
        case DeathEffectType::explode:
            showBodyParts(zombie);
            break;
        default:
            break;
    }
}

bool zombieSpawnZone::showRagdoll(plat::GameObject& zombie, uint8_t type) {
    ParticleManager* particles = ParticleManager::instance.get().get();
    // Only types 0 and 1 have a ragdoll; for other values the caller falls back to body parts.
    if (!particles || type > 1) return false;
    ZombieRagdoll* ragdoll =
        type == 0 ? particles->requestRagdoll() : particles->requestTallRagdoll();
    if (!ragdoll) return false;
    ragdoll->transform().setPositionAndRotation(zombie.transform().position(),
                                                zombie.transform().rotation());
    ragdoll->SetAttire(zombie.getComponent<zombieNetworkManager>());
    ragdoll->gameObject().setActive(true);
    // Comes last: it needs the poses and bodies awake recorded, awake itself ends by freezing the
    // body, and the push direction follows the rotation set above.
    ragdoll->EnableRagdoll();
    return true;
}

void zombieSpawnZone::showBodyParts(plat::GameObject& zombie) {
    ParticleManager* particles = ParticleManager::instance.get().get();
    plat::GameObject* parts = particles ? particles->requestZombieParts() : nullptr;
    if (!parts) {
        plat::logWarning(describe() + ": no body parts for a dead zombie");
        return;
    }
    parts->transform().setPosition(zombie.transform().position());
    parts->setActive(true);
}

void zombieSpawnZone::setIndex(uint8_t index) {
    if (pv_) {
        pv_->rpc("setIndexRpc", plat::net::RpcTarget::OthersBuffered, {plat::Value::byte(index)});
    }
    zoneIndex = index;
}

void zombieSpawnZone::setIndexRpc(uint8_t index) {
    zoneIndex = index;
}

PLAT_COMPONENT(zombieSpawnZone) {
    type.field("maxZombies", &zombieSpawnZone::maxZombies)
        .field("spawnChance", &zombieSpawnZone::spawnChance)
        .field("spacing", &zombieSpawnZone::spacing)
        .field("zone", &zombieSpawnZone::zone);
    // These names must equal the strings passed to rpc in killZombie and setIndex, or the calls
    // find no handler.
    plat::net::rpcHandlers(type)
        .on("killZombieRpc", &zombieSpawnZone::killZombieRpc, plat::net::RpcRule::master())
        .on("setIndexRpc", &zombieSpawnZone::setIndexRpc, plat::net::RpcRule::master());
}
