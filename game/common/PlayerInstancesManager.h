#pragma once
// This client's table of the player bodies it knows, so zombies, chat commands and others
// can go between a player's actor number, user name and body. It sits in the map scene with
// one slot per player the room allows (one when the room sets no maximum); bodies add
// themselves when they start and remove themselves when destroyed. A body that finds the
// table full is simply not registered, and the lookups do not find it.
//
// A slot whose body has been destroyed without being removed counts as free: the lookups
// skip it and the next body may take it.

#include <string>
#include <vector>

#include "game/common/PlayerInstance.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"
#include "platform/net/network_view.h"

class PlayerInstancesManager : public plat::Component {
  public:
    std::vector<PlayerInstance> allPlayers;

    static plat::DeviceLocal<plat::Ref<PlayerInstancesManager>> instance;

    // Registers the body in the first free slot, under the actor number of the view's
    // creator and the nickname of its owner. Nothing happens for a missing body or view, or
    // when every slot is taken.
    void AddPlayerInstance(plat::net::NetworkView* view, plat::GameObject* body);
    // Frees every slot that holds the body.
    void RemovePlayerInstance(plat::GameObject* body);

    // In slot order, over used slots; nothing (null, or -1) when none matches.
    plat::GameObject* GetGoById(int id) const;
    plat::GameObject* GetGoByUser(const std::string& username) const;
    int GetIdByGo(const plat::GameObject* body) const;

    void awake() override;

  private:
    static bool used(const PlayerInstance& slot);
};
