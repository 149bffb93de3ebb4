/*
 * Keeps a cache of the lobby's rooms and turns it into rows. Each update from the network client
 * is merged into the cache by OnRoomListUpdate, and RebuildList then makes all rows anew from it.
 * Joining or leaving the lobby or losing the connection empties the cache, so rooms of an earlier
 * visit do not mix with new ones.
 */
#include "game/hosting/ServerList.h"

#include "game/common/GameUtils.h"
#include "game/hosting/RoomPropertyKeys.h"
#include "game/hosting/serverPanelObj.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/version.h"
#include "platform/net/client.h"
#include "platform/ui/rect_transform.h"

void ServerList::awake() {
    if (serversParent) GameUtils::DestroyChildren(&serversParent->transform());
    auto& client = engine().device().subsystem<plat::net::Client>();
    client.onRoomListUpdate.subscribe(this, &ServerList::OnRoomListUpdate);
    client.onJoinedLobby.subscribe(this, &ServerList::ClearCache);
    client.onLeftLobby.subscribe(this, &ServerList::ClearCache);
    client.onDisconnected.subscribe(this, &ServerList::OnDisconnected);
}

void ServerList::ClearCache() {
    // Only the cache is emptied; the rows change at the next RebuildList.
    cachedRooms.clear();
}

void ServerList::OnDisconnected(plat::net::DisconnectCause) {
    cachedRooms.clear();
}

void ServerList::OnRoomListUpdate(const std::vector<plat::net::RoomInfo>& rooms) {
    for (const plat::net::RoomInfo& room : rooms) {
        if (room.removed) {
            cachedRooms.erase(room.name);
        } else {
            // Adds a new room or replaces the entry of the same name, so a room has one row at
            // most.
            cachedRooms[room.name] = room;
        }
    }
    RebuildList();
}

void ServerList::RebuildList() {
    if (!serversParent || !pref_serverPanel) return;
    GameUtils::DestroyChildren(&serversParent->transform());
    int count = 0;
    // The map is ordered by room name, so the rows are too.
    for (const auto& [name, room] : cachedRooms) {
        auto found = room.properties.find(RoomPropertyKeys::VersionKey);
        const std::string* version =
            found == room.properties.end() ? nullptr : found->second.asString();
        // Filtered here and not in the cache, so a closed room gets its row once an update reports
        // it open.
        if (!version || *version != plat::kGameVersion || !room.open) continue;
        plat::GameObject* row = engine().instantiate(pref_serverPanel, glm::vec3(0.0f),
                                                     glm::quat(1, 0, 0, 0), serversParent.get());
        if (!row) continue;
        if (serverPanelObj* panel = row->getComponent<serverPanelObj>()) panel->updateServer(room);
        ++count;
    }
    // Only rows really made are counted: three at the default height of 120 give 3 * (120 + 20) =
    // 420.
    if (auto* rect = serversParent->getComponent<plat::ui::RectTransform>())
        rect->sizeDelta.y = static_cast<float>(count * (serverPanelHeight + 20));
}

PLAT_COMPONENT(ServerList) {
    type.field("serversParent", &ServerList::serversParent)
        .field("pref_serverPanel", &ServerList::pref_serverPanel)
        .field("serverPanelHeight", &ServerList::serverPanelHeight);
}
