#pragma once
// One slot of the player registry: whose body it is and the body itself.

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"

struct PlayerInstance {
    int id = -1;           // actor number of the player who created the body; -1: a free slot
    std::string username;  // the body owner's user name (kept when the slot is freed)
    plat::Ref<plat::GameObject> go;  // the body's root object
};
