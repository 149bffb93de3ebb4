#pragma once
// The lobby's room list as rows: every joinable room of this game's version, with its
// players, size and tags. The service sends the whole list, then changes; rooms of another
// version, closed rooms (a host still loading its world) and rooms whose version is not even
// a text are left out.

#include <map>
#include <string>

#include "platform/core/component.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"
#include "platform/net/types.h"

class ServerList : public plat::Component {
  public:
    plat::Ref<plat::GameObject> serversParent;
    plat::PrefabRef pref_serverPanel;
    int serverPanelHeight = 120;

    std::map<std::string, plat::net::RoomInfo> cachedRooms;

    void RebuildList();

    void awake() override;

  private:
    void OnRoomListUpdate(const std::vector<plat::net::RoomInfo>& rooms);
    void ClearCache();
    void OnDisconnected(plat::net::DisconnectCause cause);
};
