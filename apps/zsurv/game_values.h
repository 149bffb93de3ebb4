#pragma once
// The game values a script reads, writes and watches on an object: its position, on a
// player body its vitals, walking state, swimming, grounding and pose, and on the HUD what
// it shows. The runner's only knowledge of game types lives here.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "apps/zsurv/script.h"
#include "platform/core/game_object.h"

namespace zsurv {

// The value NAME of an object (see script.h for the names).
ValueRead readGameValue(plat::GameObject& object, const std::string& name);
// Writes a vital through the body's setter; empty on success, else why not.
std::string writeGameValue(plat::GameObject& object, const std::string& name,
                           const ScriptValue& value);

// Places the player body `object` on the ground at (x, z), as the chat's teleport does.
std::string placeOnGround(plat::GameObject& object, float x, float z);
// Turns the player body `object` and its look toward the middle of `target`.
std::string faceObject(plat::GameObject& object, plat::GameObject& target);
// The `n`th zombie still standing in the zombie zone `zone`, by place (null when there is none
// or `zone` is not a zombie zone).
plat::GameObject* zoneZombie(plat::GameObject& zone, int n);

// The local inventory of the player body `object` as one line: its items in order (runs of
// one plain item as "Wood x9"), used and total slots, worn clothing, hotbar and held item.
ValueRead inventoryOf(plat::GameObject& object);

// What the HUD shows, as labelled texts in the order they are printed: the bars' numbers,
// the oxygen bar, the status effects shown, the notification while it shows, the start,
// revive and death screens, the interaction prompt, the gun HUD's rounds, the minimap and
// the underwater view. An empty text is a piece not shown.
using HudState = std::vector<std::pair<std::string, std::string>>;

// What a watch compares from frame to frame.
struct WatchedState {
    std::optional<HudState> hud;         // the object is the HUD
    std::optional<std::string> loot;     // the object is a loot zone: what lies in it
    std::optional<std::string> zombies;  // a zombie zone: its live zombies, place by place
    std::optional<std::string> zombie;   // a zombie: its state, health and target
    glm::vec3 position{0.0f};
    std::optional<std::string> walking, pose;
    std::optional<bool> swimming, grounded, alive;
    int health = 0;
    int hunger = 0, thirst = 0, infection = 0;  // whole numbers
    bool body = false;                          // the object is a player body
    std::optional<int> oxygen;                  // whole points
    std::optional<std::string> perspective;     // "first" or "third"
    std::optional<std::string> animation;       // a training dummy's animator state
    std::optional<bool> broken;                 // a breakable prop
    std::optional<int> ragdolls;                // the particle manager: ragdolls falling
};
WatchedState watchState(plat::GameObject& object);

}  // namespace zsurv
