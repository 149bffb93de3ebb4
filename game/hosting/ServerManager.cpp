#include "game/hosting/ServerManager.h"

#include "game/hosting/RoomPropertyKeys.h"
#include "game/hosting/ServerNotificationsManager.h"
#include "game/save/SaveLoadManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/version.h"
#include "platform/net/client.h"

namespace {

constexpr const char* kMenuScene = "MainMenu";

plat::net::Client& netClient() {
    return plat::Device::require().subsystem<plat::net::Client>();
}

// A bool room property, or nothing when it is missing or of another kind.
std::optional<bool> boolProperty(const plat::net::Room& room, const char* key) {
    auto found = room.properties.find(key);
    if (found == room.properties.end()) return std::nullopt;
    const bool* value = found->second.asBool();
    if (!value) return std::nullopt;
    return *value;
}

}  // namespace

bool ServerManager::isHost() const {
    plat::net::Client& client = netClient();
    return client.offlineMode() || client.isMasterClient();
}

// ---- creation and start ----

void ServerManager::awake() {
    plat::net::Client& client = netClient();
    // Every way out of the room ends in the menu; these stay subscribed for the whole visit.
    client.onLeftRoom.subscribe(this, &ServerManager::onLeftRoom);
    client.onDisconnected.subscribe(this, &ServerManager::onDisconnected);
    client.onMasterClientSwitched.subscribe(this, &ServerManager::onMasterChanged);
    client.setCloseConnectionAllowed(true);
    instance = plat::Ref<ServerManager>(this);
    const plat::net::Room* room = client.room();
    if (!room) {
        // Only a map loaded by hand (the runner, a test) is outside a room: there is nothing
        // to read or leave, and the options keep their defaults.
        plat::logInfo(describe() + ": not in a room");
        pvp = true;
        creative = false;
        playerId = 0;
        return;
    }
    // A room of another version (a stale join, a room that changed hands) is left quietly.
    auto found = room->properties.find(RoomPropertyKeys::VersionKey);
    const std::string* version =
        found == room->properties.end() ? nullptr : found->second.asString();
    if (!version || *version != plat::kGameVersion) {
        plat::logWarning("The room runs another game version: leaving");
        leaving_ = true;
        leaveRoomNow();
    }
    std::optional<bool> p = boolProperty(*room, RoomPropertyKeys::PvpKey);
    if (!p) plat::logWarning("Room has no pvp property");
    pvp = p.value_or(true);
    std::optional<bool> g = boolProperty(*room, RoomPropertyKeys::CreativeKey);
    if (!g) plat::logWarning("Room has no creative property");
    creative = g.value_or(false);
    playerId = client.localActor();
}

void ServerManager::start() {
    saveLoadManager = SaveLoadManager::instance.get();
    if (leaving_ || !netClient().inRoom()) return;
    if (!pref_playerManager) {
        plat::logWarning(describe() + ": pref_playerManager: variable not assigned!");
        return;
    }
    plat::GameObject* made =
        netClient().instantiate(pref_playerManager.name(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    if (!made) plat::logWarning(describe() + ": couldn't create the player manager");
    myManager = plat::Ref<plat::GameObject>(made);
}

void ServerManager::onDestroy() {
    if (instance->get() == this) instance = plat::Ref<ServerManager>();
}

// ---- leaving ----

void ServerManager::requestLeaveServer() {
    SaveLoadManager* saves = saveLoadManager.get();
    if (!saves) {
        plat::logWarning(describe() + ": saveLoadManager: variable not assigned!");
        leaveServer();
        return;
    }
    if (netClient().offlineMode()) {
        saves->savePlayerData();
        leaveServer();
        return;
    }
    // Before this visit's profile arrived a client sends nothing, so no confirmation would
    // ever come: there is nothing of this visit to lose, and it leaves at once.
    if (!saves->profileReceived()) {
        leaveServer();
        return;
    }
    // Each request adds the step once more: a confirmation that comes late still leaves.
    saves->onSaveConfirm.subscribe(this, &ServerManager::leaveServer);
    saves->savePlayerData();
}

void ServerManager::leaveServer() {
    if (leaving_) return;
    leaving_ = true;
    plat::logInfo(leaveLine());
    if (ServerNotificationsManager* chat = ServerNotificationsManager::instance->get()) {
        chat->addMessage(leaveLine(), "Server");
    }
    leaveRoomNow();
}

std::string ServerManager::leaveLine() const {
    return netClient().nickname() + " 已离开服务器。";
}

void ServerManager::leaveRoomNow() {
    plat::net::Client& client = netClient();
    if (client.offlineMode()) {
        client.disconnect();
    } else if (!client.leaveRoom()) {
        // Already out of the room (a map loaded outside one): no callback will come.
        loadMenu();
    }
}

void ServerManager::onLeftRoom() {
    loadMenu();
}

void ServerManager::onDisconnected(plat::net::DisconnectCause) {
    loadMenu();
}

// A disconnect in the room raises both the left-room and the disconnect callback, in one
// delivery: the engine keeps one pending load for the frame's end, so the menu loads once.
void ServerManager::loadMenu() {
    engine().loadScene(kMenuScene);
}

void ServerManager::onMasterChanged(const plat::net::Player&) {
    // The world lives only on the old host: the game ends for everyone, without saving.
    leaveServer();
}

void ServerManager::KickPlayer(const plat::net::Player& player) {
    plat::net::Client& client = netClient();
    if (client.offlineMode() || !client.isMasterClient()) return;
    if (!client.closeConnection(player.actor)) {
        plat::logWarning("Couldn't kick " + player.nickname);
    }
}

// ---- the ping limit ----

void ServerManager::update() {
    if (!isHost() && !leaving_) CheckPing();
}

void ServerManager::CheckPing() {
    pingTimer += plat::Time::deltaTime();
    if (pingTimer < pingCheckInterval) return;
    pingTimer = 0.0f;
    const int ping = netClient().ping();
    if (static_cast<float>(ping) > pingThreshold) {
        plat::logWarning("Ping of " + std::to_string(ping) + " ms is over the limit: leaving");
        leaveServer();
    }
}

// ---- focus and spawning ----

void ServerManager::onApplicationFocus(bool) {
    if (SaveLoadManager* saves = saveLoadManager.get()) saves->savePlayerData();
}

void ServerManager::spawnPlayer() {
    if (SaveLoadManager* saves = saveLoadManager.get()) {
        saves->spawnPlayer();
    } else {
        plat::logWarning(describe() + ": saveLoadManager: variable not assigned!");
    }
}

// ---- registration ----

PLAT_COMPONENT(ServerManager) {
    type.field("pref_playerManager", &ServerManager::pref_playerManager)
        .field("pingThreshold", &ServerManager::pingThreshold)
        .field("pingCheckInterval", &ServerManager::pingCheckInterval)
        .operation("requestLeaveServer", &ServerManager::requestLeaveServer)
        .operation("spawnPlayer", &ServerManager::spawnPlayer);
}
