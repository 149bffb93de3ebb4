/*
 * Announces this client's join and death in the chat and hides the local body when it dies. The
 * owned copy puts itself in the shared instance on waking; the body then registers through that
 * instance, which links its death event to the handler here. Registration before that point has no
 * effect, so the manager must wake first.
 */
#include "game/player/PlayerManager.h"

#include "game/hosting/ServerNotificationsManager.h"
#include "game/player/PlayerController.h"
#include "game/save/SaveLoadManager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"

// A copy without a network view counts as not owned, so it neither becomes the instance nor posts
// a join line.
bool PlayerManager::isMine() const {
    auto* view = getComponent<plat::net::NetworkView>();
    return view && view->isMine();
}

std::string PlayerManager::nickname() const {
    return plat::Device::require().subsystem<plat::net::Client>().nickname();
}

std::string PlayerManager::joinLine() const {
    return nickname() + " 已加入服务器!";
}

std::string PlayerManager::deathLine() const {
    return nickname() + " 已经死了!";
}

void PlayerManager::awake() {
    if (isMine()) myInstance = plat::Ref<PlayerManager>(this);
}

void PlayerManager::onDestroy() {
    // Copies belonging to other players are destroyed here too; the check keeps them from clearing
    // the owner's entry.
    if (myInstance->get() == this) myInstance = plat::Ref<PlayerManager>();
}

void PlayerManager::start() {
    if (!isMine()) return;
    if (ServerNotificationsManager* chat = ServerNotificationsManager::instance->get()) {
        chat->addMessage(joinLine(), "Server");
    }
}

void PlayerManager::RegisterLocalPlayer(PlayerController& body) {
    PlayerManager* manager = myInstance->get();
    if (!manager) return;
    manager->localPlayer = plat::Ref<PlayerController>(&body);
    manager->initializeDelegates();
}

void PlayerManager::initializeDelegates() {
    if (PlayerController* body = localPlayer.get())
        body->OnDeath.subscribe(this, &PlayerManager::killPlayer);
}

void PlayerManager::killPlayer() {
    if (PlayerController* body = localPlayer.get()) {
        // Deactivated, not destroyed, so the reference in localPlayer stays usable. The death line
        // is posted even when there is no body.
        body->gameObject().setActive(false);
    } else {
        plat::logInfo("no local player");
    }
    if (ServerNotificationsManager* chat = ServerNotificationsManager::instance->get()) {
        chat->addMessage(deathLine(), "Server");
    }
}

void PlayerManager::spawnPlayer() {
    if (SaveLoadManager* saves = SaveLoadManager::instance->get()) saves->loadPlayerData();
}

PLAT_COMPONENT(PlayerManager) {
    type.operation("spawnPlayer", &PlayerManager::spawnPlayer);
}
