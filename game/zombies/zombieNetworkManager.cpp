/*
 * Gives a zombie its place, zone and attire through one path: setIndex runs setIndexRpc locally
 * and sends the same call to the others. That handler stores the numbers, enters the object in its
 * zone's registry and then swaps the clothing material.
 */
#include "game/zombies/zombieNetworkManager.h"

#include "game/zombies/ZombieZonesManager.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/rpc.h"

void zombieNetworkManager::awake() {
    pv = getComponent<plat::net::NetworkView>();
}

void zombieNetworkManager::setIndex(int index, int zone, int attire) {
    // The local call comes first, so the host's copy is registered and dressed by the time
    // setIndex returns, even without a network view.
    setIndexRpc(index, zone, attire);
    if (pv) {
        pv->rpc("setIndexRpc", plat::net::RpcTarget::OthersBuffered,
                {plat::Value(int32_t(index)), plat::Value(int32_t(zone)),
                 plat::Value(int32_t(attire))});
    }
}

void zombieNetworkManager::setIndexRpc(int32_t index, int32_t zone, int32_t attire) {
    indexInZone = index;
    zoneIndex = zone;
    attireIndex = attire;
    if (ZombieZonesManager* zones = ZombieZonesManager::instance.get().get()) {
        zones->setZombieIndex(&gameObject(), indexInZone, zoneIndex);
    } else {
        plat::logError(describe() + ": no zombie zones to register in");
    }
    // Runs even when registering failed. It reads zoneIndex and attireIndex, so they have to be
    // stored before this.
    setAttireRpc();
}

void zombieNetworkManager::setAttireRpc() {
    plat::media::SkinnedMeshRenderer* renderer = rend.get();
    if (!renderer) {
        plat::logError(describe() + ": variable not assigned!");
        return;
    }
    ZombieZonesManager* zones = ZombieZonesManager::instance.get().get();
    plat::media::MaterialPtr clothing =
        zones ? zones->GetMaterialFromZone(zoneIndex, attireIndex) : nullptr;
    materials = renderer->sharedMaterials();
    // An attire or zone the client does not have, or a renderer without a clothing slot,
    // keeps the template's look.
    if (!clothing || materials.size() < 2) {
        plat::logWarning(describe() + ": attire " + std::to_string(attireIndex) + " of zone " +
                         std::to_string(zoneIndex) + " not applied");
        return;
    }
    // Slot 1 alone is replaced; the other materials go back unchanged, which is why the whole list
    // was fetched.
    materials[1] = clothing;
    renderer->setSharedMaterials(materials);
}

PLAT_COMPONENT(zombieNetworkManager) {
    type.field("rend", &zombieNetworkManager::rend);
    plat::net::rpcHandlers(type).on("setIndexRpc", &zombieNetworkManager::setIndexRpc,
                                    plat::net::RpcRule::master());
}
