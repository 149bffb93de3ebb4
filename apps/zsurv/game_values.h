#pragma once
// The game values a script reads, writes and watches on an object: its position, and on a
// player body its vitals, walking state, swimming, grounding and pose. The runner's only
// knowledge of game types lives here.

#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "apps/zsurv/script.h"
#include "platform/core/game_object.h"

namespace zsurv {

// The value NAME of an object (see script.h for the names).
ValueRead readGameValue(plat::GameObject& object, const std::string& name);
// Writes a vital through the body's setter; empty on success, else why not.
std::string writeGameValue(plat::GameObject& object, const std::string& name,
                           const ScriptValue& value);

// What a watch compares from frame to frame.
struct WatchedState {
    glm::vec3 position{0.0f};
    std::optional<std::string> walking, pose;
    std::optional<bool> swimming, grounded, alive;
    int health = 0;
    int hunger = 0, thirst = 0, infection = 0;  // whole numbers
    bool body = false;                          // the object is a player body
};
WatchedState watchState(plat::GameObject& object);

}  // namespace zsurv
