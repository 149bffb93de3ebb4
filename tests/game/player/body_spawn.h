#pragma once
// A networked player body as the spawn leaves it: full vitals through the setters. Shared by
// the tests of the body and of what meets it (zombies).

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/player/PlayerController.h"
#include "platform/net/client.h"

namespace body_test {

inline PlayerController* spawnBody(plat::net::Client& client, glm::vec3 at = {0, 0, 0}) {
    plat::GameObject* body = client.instantiate("Player", at, glm::quat(1, 0, 0, 0));
    if (!body) return nullptr;
    auto* player = body->getComponent<PlayerController>();
    player->setHealth(100);
    player->SetHunger(100);
    player->SetThirst(100);
    player->SetInfection(100);
    return player;
}

}  // namespace body_test
