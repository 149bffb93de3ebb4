#pragma once
// One networked player manager per client in the map, made by the in-room controller; every
// client also holds copies of the others'. The copy this client owns knows the local body:
// the body registers itself there when it starts, so a respawn reuses it, and a death hides it
// until the next spawn shows it again. It also has the join and death notices for the chat.

#include <string>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"
#include "platform/net/network_view.h"

class PlayerController;

class PlayerManager : public plat::Component {
  public:
    // The copy this client owns.
    inline static plat::DeviceLocal<plat::Ref<PlayerManager>> myInstance;

    // The local body; set by the body when it starts, kept across deaths and respawns.
    plat::Ref<PlayerController> localPlayer;

    // The body makes itself the local player of this client's manager, which then hides it
    // on its death.
    static void RegisterLocalPlayer(PlayerController& body);
    // Subscribes the death handler to the local body's death.
    void initializeDelegates();
    // The death handler: the local body is hidden until the next spawn.
    void killPlayer();
    // Gets the local profile again (a widget's operation).
    void spawnPlayer();

    // The chat's notices, sent as "Server": this player joined, this player died.
    std::string joinLine() const;
    std::string deathLine() const;

    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    bool isMine() const;
    std::string nickname() const;
};
