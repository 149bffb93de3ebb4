/*
 * Keeps a fixed-size table linking actor numbers, user names and bodies. awake sizes it and
 * publishes the instance, so it must run before bodies register. Adding, the lookups and the
 * free-slot search share one test, used, for whether a slot counts.
 */
#include "game/common/PlayerInstancesManager.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"

plat::DeviceLocal<plat::Ref<PlayerInstancesManager>> PlayerInstancesManager::instance;

namespace {
// A room's player limit travels as one byte.
constexpr int kMostSlots = 255;
}  // namespace

void PlayerInstancesManager::awake() {
    instance = plat::Ref<PlayerInstancesManager>(this);
    const plat::net::Room* room = engine().device().subsystem<plat::net::Client>().room();
    int slots = room ? room->maxPlayers : 0;
    // A limit of 8 gives 8 slots, 300 gives 255, and no room or a limit of 0 gives 1. The assign
    // also empties the table.
    slots = slots > 0 ? std::min(slots, kMostSlots) : 1;
    allPlayers.assign(static_cast<size_t>(slots), PlayerInstance{});
}

// Both parts matter: a slot can keep its id after its body is gone, and it must then count as
// free.
bool PlayerInstancesManager::used(const PlayerInstance& slot) {
    return slot.id != -1 && slot.go;
}

void PlayerInstancesManager::AddPlayerInstance(plat::net::NetworkView* view,
                                               plat::GameObject* body) {
    // The body is checked first because the warning below needs its name.
    if (!body) return;
    if (!view) {
        plat::logWarning("no network view to register " + body->name() + " with");
        return;
    }
    for (PlayerInstance& slot : allPlayers) {
        if (used(slot)) continue;
        slot.id = view->creatorActor();
        auto owner = view->owner();
        // When the view has no owner, a view of our own takes this client's nickname. Otherwise
        // the name is cleared, so that a reused slot does not show its previous holder's name.
        if (owner) {
            slot.username = owner->nickname;
        } else if (view->isMine()) {
            slot.username = view->client().nickname();
        } else {
            slot.username.clear();
        }
        slot.go = plat::Ref<plat::GameObject>(body);
        return;
    }
}

void PlayerInstancesManager::RemovePlayerInstance(plat::GameObject* body) {
    if (!body) return;
    plat::Ref<plat::GameObject> target(body);
    // Carries on past the first match, because adding does not check whether the body already has
    // a slot.
    for (PlayerInstance& slot : allPlayers) {
        if (slot.id != -1 && slot.go && slot.go == target) {
            slot.go = nullptr;
            slot.id = -1;
        }
    }
}

plat::GameObject* PlayerInstancesManager::GetGoById(int id) const {
    for (const PlayerInstance& slot : allPlayers) {
        if (used(slot) && slot.id == id) return slot.go.get();
    }
    return nullptr;
}

plat::GameObject* PlayerInstancesManager::GetGoByUser(const std::string& username) const {
    for (const PlayerInstance& slot : allPlayers) {
        if (used(slot) && slot.username == username) return slot.go.get();
    }
    return nullptr;
}

int PlayerInstancesManager::GetIdByGo(const plat::GameObject* body) const {
    if (!body) return -1;
    for (const PlayerInstance& slot : allPlayers) {
        if (used(slot) && slot.go.get() == body) return slot.id;
    }
    return -1;
}

PLAT_COMPONENT(PlayerInstancesManager) {}
