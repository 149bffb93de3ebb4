#pragma once
// The map's in-room controller, one per client. When the map loads it checks the room's game
// version once more, reads the server-wide pvp and creative options and this client's player
// number, and creates this client's networked player manager. It ends the stay: leaving after
// the player's data is saved (the host confirms it), being kicked by the host, leaving on a
// ping over the limit, and leaving when the host changes (the world lives only on the old
// host). Every way out of the room loads the menu, once. Single-player runs the same code in
// the service's offline mode, where leaving is a disconnect.
//
// The options are read once, when the map loads; later room-property changes do not reach
// them. A high ping or a host change leaves without saving.
//
// The statics are complete in this header, so the components that read them (the hit rules,
// the HUD) need only this file.

#include <string>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"
#include "platform/net/types.h"

class SaveLoadManager;

class ServerManager : public plat::Component {
  public:
    inline static plat::DeviceLocal<plat::Ref<ServerManager>> instance;
    // The room's options for the whole stay: players can hurt each other; creative play.
    inline static plat::DeviceLocal<bool> pvp;
    inline static plat::DeviceLocal<bool> creative;
    // This client's player number in the room; broadcast answers are addressed by it.
    inline static plat::DeviceLocal<int> playerId;

    plat::PrefabRef pref_playerManager;     // the networked player manager, created by name
    plat::Ref<plat::GameObject> myManager;  // this client's player manager object
    plat::Ref<SaveLoadManager> saveLoadManager;
    float pingThreshold = 350.0f;    // milliseconds; a round trip above it leaves
    float pingCheckInterval = 7.0f;  // seconds between two checks
    float pingTimer = 0.0f;

    // Widgets: the leave button (saves first, leaves on the host's confirmation) and the
    // spawn button (the save manager spawns the player).
    void requestLeaveServer();
    void spawnPlayer();
    // Leaves now, without saving.
    void leaveServer();
    // The kick button of a player-list row: the host closes that player's connection; on any
    // other client it does nothing.
    static void KickPlayer(const plat::net::Player& player);
    // The ping check, run every frame on clients that are not the host.
    void CheckPing();

    // The line the chat shows when this player leaves ("Server" is its sender).
    std::string leaveLine() const;

    void awake() override;
    void start() override;
    void update() override;
    void onApplicationFocus(bool focused) override;
    void onDestroy() override;

  private:
    bool isHost() const;
    void leaveRoomNow();
    void loadMenu();
    void onMasterChanged(const plat::net::Player& master);
    void onLeftRoom();
    void onDisconnected(plat::net::DisconnectCause cause);

    bool leaving_ = false;
};
